#!/bin/sh
# Regenerates the gallery: each example document printed by vls80 and drawn
# by the virtual printer, and the specimen sheet of each shipped font (from
# vlsfont specimen), as PNG pages in docs/gallery/, listed in docs/gallery.md.
# Each picture is drawn at three times its resolution and scaled down by
# area averaging (netpbm's pamscale), so that the dots stay round dots
# rather than grey blots drawn straight at a low resolution.
#   make-gallery.sh [BUILDDIR]
set -e
cd "$(dirname "$0")/.."
BUILD=${1:-build}
DPI=${GALLERY_DPI:-120}
DRAWN=$((DPI * 3))
for tool in pngtopam pamscale pnmtopng; do
    command -v $tool > /dev/null ||
        { echo "make-gallery: needs $tool (apt-get install netpbm)" >&2; exit 1; }
done

# PNG in place: the picture a third of its size, each pixel the mean of
# the three by three it stands for.
shrink() {
    pngtopam "$1" | pamscale -quiet -reduce 3 | pnmtopng > "$1.small"
    mv "$1.small" "$1"
}

locate() {  # a program of the build tree
    for p in "$BUILD/$1" "$BUILD/src/escpview/$1" "$BUILD/tools/$1"; do
        [ -x "$p" ] && { echo "$p"; return; }
    done
    echo "make-gallery: $1 is not built in $BUILD" >&2
    exit 1
}
VLS80=$(locate vls80)
ESCPVIEW=$(locate escpview)
VLSFONT=$(locate vlsfont)
out=docs/gallery
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
rm -f "$out"/*.png

# Prints TEXT-FILE with vls80 and draws its pages as NAME.png (or NAME-1.png,
# NAME-2.png ... when there are several); lists the page images.
draw() {
    "$VLS80" --batch --lpt1="$tmp/$2.prn" "$1" < /dev/null > "$tmp/console.txt" 2>&1 ||
        { cat "$tmp/console.txt" >&2; exit 1; }
    # The alignment under which the program's pages fit their sheets, as
    # vls80 --preview uses it.
    "$ESCPVIEW" --dpi "$DRAWN" --top 6 "$tmp/$2.prn" -o "$out/$2.png" 2> /dev/null
    if [ -f "$out/$2.png" ]; then
        shrink "$out/$2.png"
        echo "$2.png"
    else
        for page in $(ls "$out" | grep -E "^$2-[0-9]+\.png$" | sort -t- -k2 -n); do
            shrink "$out/$page"
            echo "$page"
        done
    fi
}

{
    echo "# Gallery"
    echo
    echo "Every page here is drawn by \`escpview\` from the byte stream that \`vls80\`"
    echo "sends to the printer, drawn at $DRAWN dots per inch and shown at $DPI."
    echo "Regenerate with \`make gallery\`."
    echo
    echo "## Examples"
    for doc in examples/*.txt; do
        name=$(basename "$doc" .txt)
        echo
        echo "### $name"
        echo
        echo "Source: [\`$doc\`](../$doc)"
        echo
        for page in $(draw "$doc" "$name"); do echo "![$name page]($(basename "$out")/$page)"; done
    done
    echo
    echo "## Fonts"
    n=0
    while [ "$n" -le 31 ]; do
        if [ -f "fonts/FONT$n" ]; then
            source=$(grep "^FONT$n[[:space:]]" fonts/manifest 2> /dev/null | grep -o '[^/"]*\.[ot]tf' | head -n 1)
            echo
            echo "### FONT$n${source:+ (from ${source%.*})}"
            echo
            "$VLSFONT" specimen --dpi "$DRAWN" --crop "fonts/FONT$n" -o "$out/FONT$n.png" > /dev/null
            shrink "$out/FONT$n.png"
            echo "![FONT$n specimen]($(basename "$out")/FONT$n.png)"
        fi
        n=$((n + 1))
    done
    echo
    echo "## Code pages"
    echo
    echo "Each font set printed with \`--code-page\`: the sentences of"
    echo "[\`tests/code_pages/\`](../tests/code_pages/) in a choice of faces, then"
    echo "whole in FONT1 under a frame of the code page's box characters."
    for cp in 850 852 857 866 737; do
        echo
        echo "### Code page $cp"
        echo
        sample=tests/code_pages/$cp.txt
        {
            for face in 00 01 02 03 05 08 11 12 14 16 19 22 26; do
                printf '\\%s\\PFONT%d: %s\\P\n' "$face" "${face#0}" "$(head -n 1 "$sample")"
            done
            printf '\\01\n'
            printf '%s\n' '┌──┬──┐ ╔══╦══╗' '│  │  │ ║  ║  ║' '├──┼──┤ ╠══╬══╣' \
                '└──┴──┘ ╚══╩══╝ ░▒▓█'
            cat "$sample"
        } > "$tmp/cp$cp.txt"
        "$VLS80" --batch --code-page=$cp --lpt1="$tmp/cp$cp.prn" "$tmp/cp$cp.txt" < /dev/null \
            > "$tmp/console.txt" 2>&1 || { cat "$tmp/console.txt" >&2; exit 1; }
        "$ESCPVIEW" --dpi "$DRAWN" --top 6 "$tmp/cp$cp.prn" -o "$out/cp$cp.png" 2> /dev/null
        pngtopam "$out/cp$cp.png" | pamscale -quiet -reduce 3 | pnmcrop -quiet -white |
            pnmtopng > "$out/cp$cp.png.small"
        mv "$out/cp$cp.png.small" "$out/cp$cp.png"
        echo "![code page $cp]($(basename "$out")/cp$cp.png)"
    done
} > "$tmp/gallery.md"
mv "$tmp/gallery.md" docs/gallery.md
echo "Gallery written to docs/gallery.md ($(ls "$out" | wc -l) images in $out)"
