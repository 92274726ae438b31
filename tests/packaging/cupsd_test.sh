#!/bin/sh
# A private CUPS scheduler with the queue's PPD and filters, printing to a
# file: device: the bytes of each job that reach the device equal those of
# vls80 (or, for a PDF, of the Ghostscript filter) run directly with the
# matching options. The scheduler has its own configuration, spool and port
# on the loopback interface; the test starts and stops it. Needs root.
#   cupsd_test.sh FILTER PPD VLS80 ESCPVIEW EXAMPLES
FILTER=$1
PPD=$2
VLS80=$3
ESCPVIEW=$4
EXAMPLES=$5
# shellcheck source=tests/packaging/cupsd_lib.sh
. "$(dirname "$0")/cupsd_lib.sh"
cupsd_require cupsd_test.sh
cupsd_folders filter
fail=0

# Filters run as the scheduler's user (lp), so the folders they read are
# open to all: what they run of this tree (vls80 and its fonts) is staged
# there, since the tree may be in a folder only its owner can read.
mkdir -p "$tmp/etc/ppd" "$tmp/device" "$tmp/stage/bin" "$tmp/stage/share/vls80"
chmod 755 "$tmp/stage" "$tmp/stage/bin" "$tmp/stage/share" "$tmp/stage/share/vls80"
install -m 755 "$VLS80" "$tmp/stage/bin/vls80"
for f in "$(dirname "$0")"/../../fonts/FONT*; do
    case $(basename "$f") in FONT[0-9] | FONT[0-9][0-9]) install -m 644 "$f" "$tmp/stage/share/vls80/" ;; esac
done
# This tree's filters beside CUPS's own.
for f in /usr/lib/cups/filter/*; do
    [ -e "$f" ] && ln -s "$f" "$tmp/serverbin/filter/"
done
install -m 755 "$FILTER" "$tmp/serverbin/filter/vls80-cups"
install -m 755 "$FILTER" "$tmp/serverbin/filter/vls80-gs"
cupsd_start "FileDevice Yes" "SetEnv VLS80 $tmp/stage/bin/vls80"
lpadmin -p vls -E -v "file://$tmp/device/out.prn" -P "$PPD" 2> "$tmp/lpadmin.log" ||
    { cat "$tmp/lpadmin.log"; exit 1; }

# NAME WANT-FILE LP-ARGUMENTS...: prints a job, waits for it to end and
# compares what reached the device.
job() {
    name=$1
    want=$2
    shift 2
    rm -f "$tmp/device/out.prn"
    id=$(lp -d vls "$@" | sed -n 's/^request id is \(vls-[0-9]*\).*/\1/p')
    [ -n "$id" ] || { echo "FAIL: $name: lp did not take the job"; fail=1; return; }
    i=0
    # Until it ends, or its filter fails (the scheduler then holds it).
    while [ $i -lt 300 ] && lpstat -o vls 2> /dev/null | grep -q "^$id " &&
        ! grep -F "[Job ${id#vls-}]" "$tmp/log/error_log" 2> /dev/null |
            grep -q 'Job stopped due to filter errors'; do
        sleep 0.1
        i=$((i + 1))
    done
    if ! lpstat -W completed -o vls | grep -q "^$id "; then
        echo "FAIL: $name: job $id did not complete; its lines in the scheduler's log:"
        grep -F "[Job ${id#vls-}]" "$tmp/log/error_log" | tail -40
        fail=1
        return
    fi
    if ! cmp -s "$want" "$tmp/device/out.prn"; then
        echo "FAIL: $name: the device got other bytes than vls80 run directly"
        cmp "$want" "$tmp/device/out.prn" 2>&1 | head -2
        fail=1
    fi
}

direct() {  # FILE JOB-OPTIONS...: vls80 run directly as the filter runs it.
    file=$1
    shift
    "$VLS80" --batch --lpt1=- --eject "$@" -- "$file" LPT1 /Q < /dev/null 2> /dev/null
}

# A UTF-8 letter that says so, two copies: each from a new sheet on (a copy
# ends with a form feed).
printf 'Gr\303\274\303\237e aus K\303\266ln,\nd\303\251j\303\240 vu \342\200\224 \302\241Se\303\261or!\n' \
    > "$tmp/utf8.txt"
{
    direct "$tmp/utf8.txt" --encoding=utf-8
    direct "$tmp/utf8.txt" --encoding=utf-8
} > "$tmp/utf8.want"
[ "$(direct "$tmp/utf8.txt" --encoding=utf-8 | tail -c 1 | od -An -c | tr -d ' ')" = '\f' ] ||
    { echo "FAIL: a copy does not end with a form feed"; fail=1; }
job "UTF-8 text, two copies" "$tmp/utf8.want" -n 2 -o 'document-format=text/plain;charset=utf-8' \
    "$tmp/utf8.txt"

# A Latin-1 text that says so, at 12 characters per inch: read as Latin-1,
# not as the bytes of code page 437.
printf 'Gr\374\337e aus K\366ln, \253d\351j\340 vu\273.\n' > "$tmp/latin1.txt"
direct "$tmp/latin1.txt" --encoding=iso-8859-1 --cpi=12 > "$tmp/latin1.want"
direct "$tmp/latin1.txt" --encoding=cp437 --cpi=12 > "$tmp/latin1.auto"
cmp -s "$tmp/latin1.want" "$tmp/latin1.auto" &&
    { echo "FAIL: the Latin-1 text prints the same in any encoding"; fail=1; }
job "Latin-1 text, cpi=12" "$tmp/latin1.want" -o cpi=12 \
    -o 'document-format=text/plain;charset=iso-8859-1' "$tmp/latin1.txt"
# Without a charset, the program chooses, and says so when it is not UTF-8.
direct "$EXAMPLES/letter.txt" --encoding=auto --cpi=12 --literal > "$tmp/cpi12.want"
job "text, cpi=12" "$tmp/cpi12.want" -o cpi=12 "$EXAMPLES/letter.txt"
direct "$tmp/latin1.txt" --encoding=auto --literal > "$tmp/auto.want"
job "Latin-1 text without a charset" "$tmp/auto.want" "$tmp/latin1.txt"
grep -q "text read as ISO-8859-1" "$tmp/log/error_log" ||
    { echo "FAIL: no INFO line for the character set chosen"; fail=1; }

# Text prints as it stands unless the commands are turned on: by the job,
# or as the queue's default.
printf '%s\n' 'C:\Users\Bob\Documents\report.txt' 'printf("...\n");' '\section' \
    > "$tmp/listing.txt"
direct "$tmp/listing.txt" --encoding=auto --literal > "$tmp/listing.want"
job "a listing, as it stands" "$tmp/listing.want" "$tmp/listing.txt"
direct "$tmp/listing.txt" --encoding=auto > "$tmp/listing.commands"
cmp -s "$tmp/listing.want" "$tmp/listing.commands" &&
    { echo "FAIL: the listing prints the same with its commands read"; fail=1; }
job "a listing, VlsCommands=On" "$tmp/listing.commands" -o VlsCommands=On "$tmp/listing.txt"
direct "$EXAMPLES/letter.txt" --encoding=auto > "$tmp/letter.want"
lpadmin -p vls -o VlsCommands=On 2> "$tmp/lpadmin.log" || { cat "$tmp/lpadmin.log"; fail=1; }
job "the queue's default VlsCommands=On" "$tmp/letter.want" "$EXAMPLES/letter.txt"
job "the job's VlsCommands=Off over it" "$tmp/listing.want" -o VlsCommands=Off "$tmp/listing.txt"

# Forms (the queue reads commands now): a 6-inch invoice form from the
# job's page size, and the second form alone of 150 lines from its
# page-ranges.
direct "$EXAMPLES/letter.txt" --encoding=auto --form-length=6in > "$tmp/form6.want"
job "text on a 6-inch form" "$tmp/form6.want" -o PageSize=Invoice6 "$EXAMPLES/letter.txt"
i=1; while [ $i -le 150 ]; do echo "Listing line $i"; i=$((i + 1)); done > "$tmp/lines.txt"
direct "$tmp/lines.txt" --encoding=auto --pages=2 > "$tmp/range.want"
direct "$tmp/lines.txt" --encoding=auto > "$tmp/range.all"
cmp -s "$tmp/range.want" "$tmp/range.all" &&
    { echo "FAIL: --pages=2 prints the whole listing"; fail=1; }
job "text, page-ranges=2" "$tmp/range.want" -o page-ranges=2 "$tmp/lines.txt"

# A PDF, made by escpview from a printed report, through the same queue,
# as the Ghostscript filter prints it with the queue's defaults.
"$VLS80" --batch --lpt1="$tmp/report.prn" -- "$EXAMPLES/report.txt" < /dev/null > /dev/null 2>&1
"$ESCPVIEW" "$tmp/report.prn" -o "$tmp/report.pdf" > /dev/null || exit 1
cp "$FILTER" "$tmp/vls80-gs"
PPD=$PPD "$tmp/vls80-gs" 1 user report 1 "" "$tmp/report.pdf" > "$tmp/pdf.want" 2> /dev/null
[ -s "$tmp/pdf.want" ] || { echo "FAIL: the Ghostscript filter printed nothing"; fail=1; }
job "PDF" "$tmp/pdf.want" "$tmp/report.pdf"
# The same PDF on 12-inch fanfold: Ghostscript draws pages of that length.
PPD=$PPD "$tmp/vls80-gs" 1 user report 1 "PageSize=Fanfold12" "$tmp/report.pdf" \
    > "$tmp/pdf12.want" 2> /dev/null
cmp -s "$tmp/pdf12.want" "$tmp/pdf.want" &&
    { echo "FAIL: the 12-inch page size changes nothing"; fail=1; }
job "PDF on a 12-inch form" "$tmp/pdf12.want" -o PageSize=Fanfold12 "$tmp/report.pdf"

exit $fail
