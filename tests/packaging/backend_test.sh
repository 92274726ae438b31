#!/bin/sh
# The CUPS backend of the virtual printer in a private scheduler: a raw
# queue with the device escpview:FOLDER turns a vls80 stream into a PDF
# with the very pages escpview makes of it run directly, named from the job
# and its title (a title of "../" and slashes stays in the folder), owned by
# the job's user and readable by that user alone. Needs root.
#   backend_test.sh BACKEND VLS80 ESCPVIEW EXAMPLES
BACKEND=$1
VLS80=$2
ESCPVIEW=$3
EXAMPLES=$4
# shellcheck source=tests/packaging/cupsd_lib.sh
. "$(dirname "$0")/cupsd_lib.sh"
cupsd_require backend_test.sh pdftoppm
id nobody > /dev/null 2>&1 || { echo "backend_test.sh: no user nobody; skipped"; exit 77; }
# This tree's backend beside CUPS's own, 0700 as the package installs it (so
# CUPS runs it as root).
cupsd_folders backend
install -m 700 "$BACKEND" "$tmp/serverbin/backend/escpview"
cupsd_start
lpadmin -p virtual -E -v "escpview:$tmp/pdfs" -m raw 2> "$tmp/lpadmin.log" ||
    { cat "$tmp/lpadmin.log"; exit 1; }

"$VLS80" --batch --lpt1="$tmp/letter.prn" "$EXAMPLES/letter.txt" < /dev/null > /dev/null 2>&1 ||
    { echo "FAIL: vls80 made no stream"; exit 1; }
"$ESCPVIEW" "$tmp/letter.prn" -o "$tmp/direct.pdf" || exit 1

id=$(lp -d virtual -U nobody -t "../../x/y/../Invoice 4711" -o raw "$tmp/letter.prn" |
    sed -n 's/^request id is virtual-\([0-9]*\).*/\1/p')
[ -n "$id" ] || { echo "FAIL: lp did not take the job"; exit 1; }
i=0
while [ $i -lt 300 ] && lpstat -o virtual 2> /dev/null | grep -q "^virtual-$id "; do
    sleep 0.1
    i=$((i + 1))
done
want="job-$id-x_y_Invoice_4711.pdf"
got=$(ls -A "$tmp/pdfs" 2> /dev/null)
if [ "$got" != "$want" ]; then
    echo "FAIL: the folder holds '$got', not $want; the job's lines in the scheduler's log:"
    grep -F "[Job $id]" "$tmp/log/error_log" | tail -30
    exit 1
fi
[ ! -e "$tmp/x" ] && [ ! -e "$tmp/pdfs/../x" ] || { echo "FAIL: the title made a folder"; exit 1; }
[ "$(stat -c '%U %a' "$tmp/pdfs/$want")" = "nobody 600" ] ||
    { echo "FAIL: $want is $(stat -c '%U %a' "$tmp/pdfs/$want"), not nobody's alone"; exit 1; }
# The same pages, pixel for pixel.
pdftoppm -r 72 -gray "$tmp/direct.pdf" "$tmp/direct"
pdftoppm -r 72 -gray "$tmp/pdfs/$want" "$tmp/queued"
for page in "$tmp"/direct-*.pgm; do
    cmp -s "$page" "$tmp/queued-${page##*/direct-}" ||
        { echo "FAIL: page ${page##*/direct-} differs from escpview's"; exit 1; }
done
[ "$(ls "$tmp"/queued-*.pgm | wc -l)" = "$(ls "$tmp"/direct-*.pgm | wc -l)" ] ||
    { echo "FAIL: another number of pages"; exit 1; }
echo "ok: the backend's PDF is escpview's, named $want, nobody's alone"
