#!/bin/sh
# vls_pass_listing on a small stream: a feed, a pass with blanks, a fast pass
# without a CR, a colour command, a form feed, a pass on the next page.
#   pass_listing_test.sh VLS_PASS_LISTING
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# ESC 3 n LF twice (10 + 2 rows), ESC 3 36; CR, 2 blanks, ESC Z with the
# columns 00 05 00; ESC Y with one column; ESC r 1; FF; ESC 3 1 LF, CR, ESC Z 0.
printf '\0333\012\n\0333\002\n\0333\044\r  \033Z\003\000\000\005\000\033Y\001\000\377\033r\001\f\0333\001\n\r\033Z\000\000' \
    >"$work/s.prn"
"$1" "$work/s.prn" | sed 's/digest [0-9a-f]*/digest D/' >"$work/got"
cat >"$work/want" <<'END'
page 1 row 12 feed 12 Z240 blanks 2 columns 3 ink 1..1 digest D
page 1 row 12 feed 0 Y120 (no CR) blanks 0 columns 1 ink 0..0 digest D
bytes <1B>r<01>
form feed
page 2 row 1 feed 1 Z240 blanks 0 columns 0 ink -1..-1 digest D
end 39 bytes, digest D
END
diff -u "$work/want" "$work/got"
