#!/bin/sh
# Writes the graphics-mode goldens of the examples anew from a build tree:
#   tests/golden/update.sh [BUILD_DIR]    (default: build)
# Look at the new page image, and at why the streams changed, before
# committing them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$source/build}" && pwd)
cmake --build "$build" --target vls80 escpview printer_pngdiff
exec sh "$here/examples_test.sh" update "$build/vls80" "$build/src/vprinter/escpview" \
    "$build/src/vprinter/printer_pngdiff" "$source"
