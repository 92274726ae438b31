#!/bin/sh
# Builds the Debian package vls80_VERSION_ARCH.deb in the build folder
# (build-deb by default): a release build installed under /usr, packed by
# CPack, with the
# shared-library dependencies found by dpkg-shlibdeps.
set -e
BUILD=${1:-build-deb}
cd "$(dirname "$0")/.."
VLS_EXTRA_PACKAGES="dpkg-dev file" sh scripts/ensure-deps.sh
echo "[1/3] Configuring a release build in $BUILD"
# CPack installs what step 2 built: without the skip, its install step
# would build every target first, the tests included, on one job.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON > /dev/null
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
# The compiler's progress lines go to the log; one line a program target
# shows the build moving.
echo "[2/3] Building the programs with $jobs jobs (log: $BUILD/build.log)"
cmake --build "$BUILD" -j "$jobs" --target vls_programs > "$BUILD/build.log" 2>&1 &
build=$!
shown=""
while kill -0 $build 2> /dev/null; do
    sleep 5
    now=$(grep -o '\[ *[0-9]*%\] Built target [A-Za-z0-9_]*' "$BUILD/build.log" 2> /dev/null | tail -1)
    [ -n "$now" ] && [ "$now" != "$shown" ] && { echo "      $now"; shown=$now; }
done
wait $build || { cat "$BUILD/build.log" >&2; exit 1; }
rm -f "$BUILD"/vls80_*.deb
echo "[3/3] Packing the .deb with CPack (log: $BUILD/cpack.log)"
(cd "$BUILD" && cpack -G DEB > cpack.log) || { cat "$BUILD/cpack.log" >&2; exit 1; }
deb=$(ls "$BUILD"/vls80_*.deb)
echo "Package written to $deb"
case $deb in /*) ;; *) deb=./$deb ;; esac
echo "Install it with:  sudo apt-get install $deb"
