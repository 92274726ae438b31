#!/bin/sh
# Rebuilds the shipped font files from fonts/manifest.
#   fonts/build.sh VLSFONT [SOURCE_DIR]
# VLSFONT is the built compiler; SOURCE_DIR (default /usr/share/fonts) holds the
# source fonts. As root it installs the source packages that are missing.
set -e
[ -x "$1" ] || { echo "usage: fonts/build.sh VLSFONT [SOURCE_DIR]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
vlsfont=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=${2:-/usr/share/fonts}
manifest="$here/manifest"

packages=$(awk '$1 ~ /^FONT/ { print $2 }' "$manifest" | tr ',' '\n' | sort -u)
VLS_EXTRA_PACKAGES="$packages" sh "$here/../scripts/ensure-deps.sh"

cd "$src"
grep '^FONT' "$manifest" | while read -r file pkgs args; do
  eval "set -- $args"
  "$vlsfont" build "$@" -o "$here/$file"
done
"$vlsfont" check "$here"/FONT*

# The set of each other code page, in fonts/cpN: every face built again for
# that code page; the faces its SET line names are built from their
# --fallback source alone (the first source lacks the code page's letters).
grep '^SET' "$manifest" | while read -r set cp alone; do
  mkdir -p "$here/cp$cp"
  grep '^FONT' "$manifest" | while read -r file pkgs args; do
    eval "set -- $args"
    case " $alone " in
    *" $file "*) set -- --from-fallback "$@" ;;
    esac
    "$vlsfont" build --fit --code-page "$cp" "$@" -o "$here/cp$cp/$file"
  done
  "$vlsfont" check "$here/cp$cp"/FONT*
done

# A sample line of each font for the README, printed through the program and
# drawn by the virtual printer (when vlsfont was built with it).
if "$vlsfont" specimen 2>&1 | grep -q usage; then
  mkdir -p "$here/samples"
  grep '^FONT' "$manifest" | while read -r file rest; do
    "$vlsfont" specimen --sample --crop --dpi 150 "$here/$file" -o "$here/samples/$file.png" > /dev/null
  done
fi
