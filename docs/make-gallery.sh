#!/bin/sh
# Regenerates the gallery: each example document printed by vls80 and drawn
# by the virtual printer, and a specimen sheet of each shipped font, as PNG
# pages in docs/gallery/, listed in docs/gallery.md.
#   make-gallery.sh [BUILDDIR]
set -e
cd "$(dirname "$0")/.."
BUILD=${1:-build}
DPI=${GALLERY_DPI:-100}

locate() {  # a program of the build tree
    for p in "$BUILD/$1" "$BUILD/src/printer/$1" "$BUILD/tools/$1"; do
        [ -x "$p" ] && { echo "$p"; return; }
    done
    echo "make-gallery: $1 is not built in $BUILD" >&2
    exit 1
}
VLS80=$(locate vls80)
ESCPVIEW=$(locate escpview)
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
    "$ESCPVIEW" --dpi "$DPI" "$tmp/$2.prn" -o "$out/$2.png" 2> /dev/null
    if [ -f "$out/$2.png" ]; then
        echo "$2.png"
    else
        ls "$out" | grep -E "^$2-[0-9]+\.png$" | sort -t- -k2 -n
    fi
}

# A specimen sheet in font N: its name, the character chart, a pangram in
# each pitch and proportional, and the attributes.
specimen() {
    pangram="The quick brown fox jumps over the lazy dog. 0123456789"
    {
        printf '\\%02d\\WFONT%d\\W\n\n' "$1" "$1"
        row=2
        while [ "$row" -le 15 ]; do
            code=$((row * 16))
            while [ "$code" -lt $((row * 16 + 16)) ]; do
                if [ "$code" = 92 ]; then
                    printf '\\\\ '
                else
                    # shellcheck disable=SC2059
                    printf "\\$(printf %03o "$code") "
                fi
                code=$((code + 1))
            done
            printf '\n'
            row=$((row + 1))
        done
        printf '\n\\>%s\n\\|%s\n\\<%s\n\\P%s\\>\n\n' "$pangram" "$pangram" "$pangram" "$pangram"
        printf '\\BBold\\B \\IItalic\\I \\UUnderline\\U \\WWide\\W \\HHalf height\\H x\\^2\\N H\\V2\\NO\n'
    } > "$tmp/FONT$1.txt"
    draw "$tmp/FONT$1.txt" "FONT$1"
}

{
    echo "# Gallery"
    echo
    echo "Every page here is drawn by \`escpview\` from the byte stream that \`vls80\`"
    echo "sends to the printer, at $DPI dots per inch. Regenerate with \`make gallery\`."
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
            for page in $(specimen "$n"); do echo "![FONT$n specimen]($(basename "$out")/$page)"; done
        fi
        n=$((n + 1))
    done
} > "$tmp/gallery.md"
mv "$tmp/gallery.md" docs/gallery.md
echo "Gallery written to docs/gallery.md ($(ls "$out" | wc -l) images in $out)"
