#!/bin/sh
# The cost of the input conversion, run as a user would: a UTF-8 text of
# French, German and Spanish (tests/encoding/sample.utf8.txt, repeated) and
# its code page 437 form, printed in direct mode, where the conversion
# weighs most, and at /Q on a smaller part. Peak memory at two sizes shows
# that it does not grow with the input.
#
#   bench/encoding.sh [BUILD_DIR]
#   MB      size of the large input in MiB (default 200)
#   QMB     size of the /Q input in MiB (default 20)
set -eu
BUILD=${1:-build}
MB=${MB:-200}
QMB=${QMB:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
case $BUILD in /*) ;; *) BUILD=$(pwd)/$BUILD ;; esac
VLS80=$BUILD/vls80
[ -x "$VLS80" ] || { echo "encoding.sh: no $VLS80: build first (make build)" >&2; exit 1; }
TIME=/usr/bin/time
[ -x $TIME ] || { echo "encoding.sh: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    WORK=$(mktemp -d /dev/shm/vls80-encoding-XXXXXX)
else
    WORK=$(mktemp -d)
fi
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
cp "$ROOT"/fonts/FONT1 .

# COUNT copies of FILE into OUT.
repeat() {
    : > "$3"
    i=0
    while [ $i -lt "$2" ]; do cat "$1"; i=$((i + 1)); done > "$3.part"
    j=0
    while [ $j -lt 64 ]; do cat "$3.part"; j=$((j + 1)); done > "$3"
    rm "$3.part"
}
size=$(wc -c < "$ROOT/tests/encoding/sample.utf8.txt")
for mb in "$MB" "$((MB / 4))" "$QMB"; do
    n=$((mb * 1048576 / size / 64 + 1))
    repeat "$ROOT/tests/encoding/sample.utf8.txt" $n utf8-$mb.txt
    repeat "$ROOT/tests/encoding/sample.cp437.txt" $n cp437-$mb.txt
    iconv -f UTF-8 -t ISO-8859-1//TRANSLIT utf8-$mb.txt > latin1-$mb.txt 2>/dev/null || true
done

run() {  # LABEL FILE MODE ENCODING
    $TIME -f "%e %M" -o t "$VLS80" --batch --encoding="$4" --lpt1=/dev/null "$2" "$3" > /dev/null
    set -- "$@" $(cat t)
    awk -v l="$1" -v m="$3" -v bytes="$(wc -c < "$2")" -v s="$5" -v k="$6" 'BEGIN {
        mib = bytes / 1048576
        printf "%-28s %-3s %7.1f MiB %7.2f s %7.1f MiB/s %7d KiB peak\n", l, m, mib, s, mib / (s > 0 ? s : 0.01), k
    }'
}
echo "input                        mode     size     time          rate     memory"
run "code page 437, as it stands" cp437-$MB.txt /D CP437
run "UTF-8 (auto)" utf8-$MB.txt /D auto
run "ISO-8859-1" latin1-$MB.txt /D ISO-8859-1
run "UTF-8 (auto), a quarter" utf8-$((MB / 4)).txt /D auto
run "code page 437, as it stands" cp437-$QMB.txt /Q CP437
run "UTF-8 (auto)" utf8-$QMB.txt /Q auto
