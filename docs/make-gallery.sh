#!/bin/sh
# Regenerates the gallery: each example document printed by vls80 and drawn
# by the virtual printer, and each shipped font's specimen sheet, as PNG
# pages in docs/gallery/, listed in docs/gallery.md.
#   make-gallery.sh [BUILDDIR]
set -e
cd "$(dirname "$0")/.."
BUILD=${1:-build}
DPI=${GALLERY_DPI:-100}
for program in vls80 escpview vlsfont; do
    [ -x "$BUILD/$program" ] || { echo "make-gallery: $BUILD/$program is not built" >&2; exit 1; }
done
out=docs/gallery
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
rm -f "$out"/*.png

pages() {  # the PNG pages escpview wrote for NAME: NAME.png or NAME-1.png ...
    if [ -f "$out/$1.png" ]; then echo "$1.png"; else ls "$out" | grep -E "^$1-[0-9]+\.png$" | sort -t- -k2 -n; fi
}

{
    echo "# Gallery"
    echo
    echo "Every page here is drawn by \`escpview\` from the byte stream that \`vls80\`"
    echo "sends to the printer. Regenerate with \`make gallery\`."
    echo
    echo "## Examples"
    for doc in examples/*.txt; do
        name=$(basename "$doc" .txt)
        "$BUILD/vls80" --batch --lpt1="$tmp/$name.prn" "$doc" < /dev/null > /dev/null
        "$BUILD/escpview" --dpi "$DPI" "$tmp/$name.prn" -o "$out/$name.png" 2> /dev/null
        echo
        echo "### $name"
        echo
        echo "Source: [\`$doc\`](../$doc)"
        echo
        for page in $(pages "$name"); do echo "![$name]($(basename "$out")/$page)"; done
    done
    echo
    echo "## Fonts"
    echo
    for font in fonts/FONT*; do
        name=$(basename "$font")
        case $name in FONT*[!0-9]*) continue ;; esac
        echo "$name"
    done | sort -k1.5n | while read -r name; do
        "$BUILD/vlsfont" specimen "fonts/$name" -o "$out/$name.png" > /dev/null
        echo "### $name"
        echo
        for page in $(pages "$name"); do echo "![$name]($(basename "$out")/$page)"; done
        echo
    done
} > "$tmp/gallery.md"
mv "$tmp/gallery.md" docs/gallery.md
echo "Gallery written to docs/gallery.md ($(ls "$out" | wc -l) images in $out)"
