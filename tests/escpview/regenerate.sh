#!/bin/sh
# Renders each fixture stream tests/escpview/NAME.prn into the golden page
# images NAME.png (or NAME-1.png, NAME-2.png ...). When an image changes, the
# old one is compared with the new one first and NAME.diff.png shows where
# they differ (red). Review the changes, then commit the images.
#
#   tests/escpview/regenerate.sh [BUILD]      (BUILD defaults to build)
set -e
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-build}
VIEW="$BUILD/src/escpview/escpview"
DIFF="$BUILD/src/escpview/escpview_pngdiff"
[ -x "$VIEW" ] && [ -x "$DIFF" ] || { echo "build escpview and escpview_pngdiff first" >&2; exit 2; }
DPI=180
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
changed=0
for prn in "$HERE"/*.prn; do
    name=$(basename "$prn" .prn)
    "$VIEW" --dpi $DPI "$prn" -o "$TMP/$name.png" 2>/dev/null
    for new in "$TMP/$name".png "$TMP/$name"-*.png; do
        [ -f "$new" ] || continue
        page=$(basename "$new")
        old="$HERE/$page"
        if [ -f "$old" ]; then
            if "$DIFF" "$old" "$new" "$HERE/${page%.png}.diff.png" > /dev/null; then
                continue
            fi
            echo "changed: $page (see ${page%.png}.diff.png)"
        else
            echo "new: $page"
        fi
        cp "$new" "$old"
        changed=1
    done
done
[ $changed = 0 ] && echo "all golden images are up to date"
exit 0
