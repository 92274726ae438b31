#!/bin/sh
# Printing in the other code pages: for each code page N, N.txt (UTF-8,
# sentences in the languages of N, every letter one that N has) prints with
# --code-page=N from the shipped set of N. The text layer of the preview
# reads back as the input; direct mode sends N's bytes (iconv's encoding of
# each line) and no '?', which escpview --code-page=N reads back.
#   code_pages_test.sh VLS80 ESCPVIEW SOURCE_DIR
set -eu
[ $# -eq 3 ] || { echo "usage: $0 VLS80 ESCPVIEW SOURCE_DIR" >&2; exit 2; }
vls80=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
escpview=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
source=$(cd "$3" && pwd)
export LC_ALL=C.UTF-8
unset VLS80_LPT1 VLS80_LPT2 VLS80_LPT3 VLS80_FONTS VLS80_DOS_VERSION

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
words() {
    pdftotext "$1" - | tr -s ' \t\n\f' '    ' | sed 's/^ //; s/ $//'
}

for n in 850 852 857 866 737; do
    in=$source/tests/code_pages/$n.txt
    # 850 is printed with the euro of 858.
    charset=CP$n
    [ "$n" != 850 ] || charset=CP858
    (cd "$work" && "$vls80" --batch --code-page=$n --lpt1=$n.prn --preview=$n.pdf "$in" \
        </dev/null >console 2>&1) || fail "$n: vls80 ended with status $?: $(cat "$work/console")"
    want=$(tr -s ' \t\n' '   ' <"$in" | sed 's/^ //; s/ $//')
    got=$(words "$work/$n.pdf")
    [ "$got" = "$want" ] || {
        printf '%s\n' "$want" >"$work/want"
        printf '%s\n' "$got" >"$work/got"
        diff "$work/want" "$work/got" >&2 || true
        fail "$n: the text layer differs from the input"
    }
    # No font of 437 stands in: a run without the set fails.
    mkdir -p "$work/empty"
    if (cd "$work" && "$vls80" --batch --code-page=$n --fonts="$work/empty" --lpt1=/dev/null \
        "$in" </dev/null >/dev/null 2>&1); then :; else fail "$n: the shipped set is not found"; fi

    (cd "$work" && "$vls80" --batch --code-page=$n --lpt1=$n-d.prn "$in" /D \
        </dev/null >console 2>&1) || fail "$n /D: vls80 ended with status $?"
    ! grep -q '?' "$work/$n-d.prn" || fail "$n /D: a '?' was sent"
    # The virtual printer set to the code page reads them back.
    "$escpview" --code-page $n "$work/$n-d.prn" -o "$work/$n-d.pdf" 2>/dev/null ||
        fail "$n /D: escpview failed"
    [ "$(words "$work/$n-d.pdf")" = "$want" ] || fail "$n /D: escpview --code-page reads other text"
    while IFS= read -r line; do
        printf '%s' "$line" | iconv -f UTF-8 -t $charset >"$work/line"
        LC_ALL=C grep -qaF -f "$work/line" "$work/$n-d.prn" ||
            fail "$n /D: not sent in $charset: $line"
    done <"$in"
done

# The fonts of a code page come from its folder in each place: ./cp852/FONT1
# (here FONT5 of the set) prints, not the code page 437 FONT1 beside it;
# without it, the shipped set does.
mkdir -p "$work/own/cp852"
cp "$source/fonts/FONT1" "$work/own/FONT1"
cp "$source/fonts/cp852/FONT5" "$work/own/cp852/FONT1"
(cd "$work/own" && "$vls80" --batch --code-page=852 --lpt1=own.prn \
    "$source/tests/code_pages/852.txt" </dev/null >console 2>&1) ||
    fail "852 with ./cp852/FONT1: status $?"
(cd "$work/own" && "$vls80" --batch --code-page=852 --lpt1=shipped.prn \
    --fonts="$work/empty" "$source/tests/code_pages/852.txt" </dev/null >/dev/null 2>&1 &&
    mv own.prn own-kept.prn && rm -rf cp852 &&
    "$vls80" --batch --code-page=852 --lpt1=shipped.prn "$source/tests/code_pages/852.txt" \
        </dev/null >/dev/null 2>&1) || fail "852 without ./cp852: status $?"
! cmp -s "$work/own/own-kept.prn" "$work/own/shipped.prn" ||
    fail "852: ./cp852/FONT1 was not the one printed with"
echo "ok"
