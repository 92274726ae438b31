#!/bin/sh
# The default page beside the usual Linux way: examples/plain-letter.txt
# printed by vls80 at its defaults and by enscript into Ghostscript's eps9high
# driver, both drawn by escpview at 360 dpi; the upper halves of the two pages
# side by side, scaled by area averaging, as docs/comparison.png.
#   docs/make-comparison.sh [BUILDDIR]
# As root it installs enscript, Ghostscript and netpbm when they are missing.
set -e
cd "$(dirname "$0")/.."
BUILD=${1:-build}
VLS_EXTRA_PACKAGES="enscript ghostscript netpbm" sh scripts/ensure-deps.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
text=examples/plain-letter.txt

"$BUILD/vls80" --batch --lpt1="$tmp/vls.prn" "$text" > /dev/null
enscript -q -B -f Courier10 --media=Letter --margins=36:36:30:30 -p - "$text" |
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps9high -r240x216 -sOutputFile="$tmp/gs.prn" -

# One side: page 1 at 360 dpi, its upper half at half the scale, a label above.
side() {
    "$BUILD/src/escpview/escpview" --max-pages 1 "$tmp/$1.prn" -o "$tmp/$1.png" > /dev/null
    pngtopnm "$tmp/$1.png" | pamcut -top 0 -height 1980 | pamscale -xsize 1530 -filter box |
        ppmtopgm > "$tmp/$1.pgm"
    pbmtext -builtin fixed "$2" | pnmenlarge 3 | pnmpad -white -left 20 -top 10 -bottom 10 |
        pnmpad -white -width 1530 -halign 0 | pbmtopgm 1 1 > "$tmp/$1-label.pgm"
    pnmcat -tb -white "$tmp/$1-label.pgm" "$tmp/$1.pgm" > "$tmp/$1-side.pgm"
}
side vls "vls80 at its defaults (FONT1, 10 cpi)"
side gs "enscript -B -f Courier10 | gs -sDEVICE=eps9high (12 cpi)"
pgmmake 0.5 12 1 > "$tmp/rule.pgm"
pnmcat -lr -jtop "$tmp/vls-side.pgm" "$tmp/rule.pgm" "$tmp/gs-side.pgm" |
    pnmtopng -compression 9 > docs/comparison.png
echo docs/comparison.png
