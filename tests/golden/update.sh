#!/bin/sh
# Writes every golden of tests/golden anew from a build tree and shows what
# changed: the direct-mode text (NAME.out), the graphics passes (NAME.passes)
# and the page image (titles.png).
#   tests/golden/update.sh [BUILD_DIR]    (default: build)
# Read the differences, and find why each one is right, before committing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$source/build}" && pwd)
cmake --build "$build" --target vls80 formatter_tests escpview escpview_pngdiff vls_pass_listing

before=$(mktemp -d)
trap 'rm -rf "$before"' EXIT
cp "$here"/*.out "$here"/*.png "$before"/
cp "$here"/*.passes "$before"/ 2>/dev/null || true

VLS_UPDATE_GOLDEN=1 "$build/formatter_tests" --gtest_filter='Documents/GoldenDocument.*' > /dev/null ||
    echo "(the direct-mode run reported failures; the .out files are written anyway)"
sh "$here/graphics_test.sh" update "$build/vls80" "$build/src/escpview/escpview" \
    "$build/src/escpview/escpview_pngdiff" "$build/tests/golden/vls_pass_listing" "$source"

changed=0
for file in "$here"/*.out "$here"/*.passes "$here"/*.png; do
    name=$(basename "$file")
    if [ ! -e "$before/$name" ]; then
        echo "new: tests/golden/$name"
        changed=1
    elif ! cmp -s "$before/$name" "$file"; then
        changed=1
        case $name in
        *.png)
            echo "changed: tests/golden/$name"
            "$build/src/escpview/escpview_pngdiff" "$before/$name" "$file" || true
            ;;
        *) diff -u "$before/$name" "$file" | sed "s|$before/|old/|; s|$here/|new/|" || true ;;
        esac
    fi
done
[ $changed = 0 ] && echo "no golden changed"
exit 0
