#!/bin/sh
# Builds the Debian package vls80_VERSION_ARCH.deb in the build folder
# (build-deb by default): a release build installed under /usr, packed by
# CPack, with the
# shared-library dependencies found by dpkg-shlibdeps.
set -e
BUILD=${1:-build-deb}
cd "$(dirname "$0")/.."
VLS_EXTRA_PACKAGES="dpkg-dev file" sh scripts/ensure-deps.sh
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr > /dev/null
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
cmake --build "$BUILD" -j "$jobs" --target vls_programs > "$BUILD/build.log" 2>&1 ||
    { cat "$BUILD/build.log" >&2; exit 1; }
rm -f "$BUILD"/vls80_*.deb
(cd "$BUILD" && cpack -G DEB > cpack.log) || { cat "$BUILD/cpack.log" >&2; exit 1; }
deb=$(ls "$BUILD"/vls80_*.deb)
echo "Package written to $deb"
echo "Install it with:  sudo apt-get install ./$deb"
