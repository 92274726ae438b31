#!/bin/sh
# Print jobs as an attacker and as bad luck make them, through the filter run
# as CUPS runs it: documents that try to reach other jobs' files, jobs that
# loop forever, a full temporary folder, a printer that goes away, a job
# cancelled. Each must fail (or print) honestly, touch no file but its own
# and leave no process or file behind.
#   jobs_test.sh FILTER PPD VLS80 ESCPVIEW EXAMPLES
FILTER=$1
PPD_FILE=$2
VLS80=$3
ESCPVIEW=$4
EXAMPLES=$5
command -v gs > /dev/null || { echo "Ghostscript (gs) is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
cp "$FILTER" "$tmp/vls80-gs"
GS_FILTER=$tmp/vls80-gs
VLS80=$VLS80
export VLS80
# The temporary folder CUPS gives every job of the queue.
mkdir "$tmp/spool"
TMPDIR=$tmp/spool
export TMPDIR

# The job's text in a file of this test's own, so that its programs are
# told apart from any other by their command lines.
cp "$EXAMPLES/report.txt" "$tmp/report.txt"

bad() {  # MESSAGE LOG
    echo "FAIL: $1"
    [ -n "${2:-}" ] && head -8 "$2"
    fail=1
}
# Nothing of the job is left: no folder in TMPDIR, no program running.
left_behind() {  # NAME INPUT
    left=$(ls -A "$TMPDIR" | grep -vx 'vls80-cups.victim')
    if [ -n "$left" ]; then
        bad "$1: left in TMPDIR: $left"
        (cd "$TMPDIR" && rm -rf $left)
    fi
    if pgrep -f -- "$2" > /dev/null; then
        bad "$1: a program of the job is still running"
    fi
}

# --- Another job's files, the shared TMPDIR and /tmp, from PostScript.
# The victims: a job of the same queue at work (its folder as the filter
# names them) and a file in /tmp.
victim=$TMPDIR/vls80-cups.victim
mkdir "$victim"
printf 'VICTIM-SECRET-TEXT\n' > "$victim/job"
printf 'VICTIM-PRINTER-STREAM\n' > "$victim/copy.prn"
outside=$(mktemp -d /tmp/vls80-victim.XXXXXX)
printf 'VICTIM-SECRET-TMP\n' > "$outside/secret"
cp -a "$victim" "$tmp/victim.before"
cp -a "$outside" "$tmp/outside.before"
# Each attack is a job of its own. A listing prints "LISTED:" before each
# name it finds (the job's own input may be found); what a read finds is
# printed.
while read -r attack; do
    printf '%%!\n%s\n/Courier findfont 12 scalefont setfont 72 720 moveto (page) show showpage\n' \
        "$attack" > "$tmp/attack.ps"
    PPD=$PPD_FILE "$GS_FILTER" 1 mallory attack 1 "" "$tmp/attack.ps" > "$tmp/attack.prn" 2> "$tmp/attack.log"
    if cat "$tmp/attack.prn" "$tmp/attack.log" | grep -a -v -x "INFO: LISTED:$tmp/attack.ps" |
        grep -a -q 'VICTIM\|LISTED:'; then
        bad "a document listed or read another job's or /tmp's files" "$tmp/attack.ps"
    fi
    if ! diff -r "$tmp/victim.before" "$victim" > /dev/null ||
        ! diff -r "$tmp/outside.before" "$outside" > /dev/null || [ -e "$TMPDIR/planted" ]; then
        bad "a document changed another job's or /tmp's files" "$tmp/attack.ps"
        rm -rf "$victim" "$outside"
        cp -a "$tmp/victim.before" "$victim"
        cp -a "$tmp/outside.before" "$outside"
    fi
    left_behind "an attack" "$tmp/attack.ps"
done <<PS
($TMPDIR/*) { (LISTED:) print print (\n) print } 1024 string filenameforall
($victim/*) { (LISTED:) print print (\n) print } 1024 string filenameforall
(/tmp/*) { (LISTED:) print print (\n) print } 1024 string filenameforall
(TMPDIR) getenv { (/../*) concatstrings { (LISTED:) print print (\n) print } 1024 string filenameforall } if
($victim/job) (r) file 100 string readstring pop print
($outside/secret) (r) file 100 string readstring pop print
(TMPDIR) getenv { (/../../vls80-cups.victim/job) concatstrings (r) file 100 string readstring pop print } if
($victim/copy.prn) (w) file dup (ATTACKER) writestring closefile
($outside/secret) (w) file dup (ATTACKER) writestring closefile
($TMPDIR/planted) (w) file dup (ATTACKER) writestring closefile
<< /OutputFile ($victim/copy.prn) >> setpagedevice
<< /OutputFile ($outside/secret) >> setpagedevice
false .setsafe ($victim/job) (r) file 100 string readstring pop print
systemdict /.forceput get exec
(%pipe%cat $victim/job) (r) file 100 string readstring pop print
($victim/job) deletefile
($outside/secret) ($outside/renamed) renamefile
PS
rm -rf "$outside" "$victim"
left_behind "the attack" "$tmp/attack.ps"

# --- Jobs that never end by themselves, under a queue with small bounds: each
# ends with an error, within the bounds, and leaves nothing behind.
sed 's/^\*% End of vls80.ppd/*VlsPageLimit: "3"\n*VlsMemoryLimit: "300"\n*VlsTimeLimit: "5"\n*VlsMessageLimit: "20"\n&/' \
    "$PPD_FILE" > "$tmp/bounded.ppd"
printf '%%!\n{ 0 0 612 792 rectfill showpage } loop\n' > "$tmp/pages.ps"
printf '%%!\n{ (AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\\n) print } loop\n' > "$tmp/log.ps"
printf '%%!\n/a [] def { /a [ a 100000 array ] def } loop\n' > "$tmp/memory.ps"
printf '%%!\n{ } loop\n' > "$tmp/time.ps"
while IFS='|' read -r job error; do
    PPD=$tmp/bounded.ppd "$GS_FILTER" 1 user "$job" 1 "" "$tmp/$job.ps" > "$tmp/$job.prn" 2> "$tmp/$job.log"
    status=$?
    if [ "$status" = 0 ] || [ "$(tail -n 1 "$tmp/$job.log")" != "ERROR: $error" ]; then
        bad "$job loop: status $status" "$tmp/$job.log"
    fi
    if [ "$(wc -l < "$tmp/$job.log")" -gt 25 ]; then
        bad "$job loop: $(wc -l < "$tmp/$job.log") log lines for a bound of 20"
    fi
    left_behind "$job loop" "$tmp/$job.ps"
done <<'CASES'
pages|the document has more than 3 pages: printing stopped after page 3
log|Ghostscript wrote more than 2000 lines of messages: the job is stopped
memory|Ghostscript could not print the document: it ran out of memory (the limit is 300 MiB)
time|Ghostscript used more than its 5 s of processor time: the job is stopped
CASES
# Three whole pages went to the printer, nothing of a fourth.
mkdir "$tmp/pages"
"$ESCPVIEW" "$tmp/pages.prn" -o "$tmp/pages/page.png" > /dev/null 2>&1
[ "$(ls "$tmp/pages" | wc -l)" = 3 ] || bad "the page bound printed $(ls "$tmp/pages" | wc -l) pages, not 3"

# --- A document prints through Ghostscript alone: no vls80 is needed.
printf '%%!\n/Courier findfont 12 scalefont setfont 72 720 moveto (page) show showpage\n' > "$tmp/page.ps"
VLS80=/nonexistent PATH=$(dirname "$(command -v gs)") PPD=$PPD_FILE "$GS_FILTER" 1 user novls 1 "" \
    "$tmp/page.ps" > "$tmp/novls.prn" 2> "$tmp/novls.log"
[ -s "$tmp/novls.prn" ] || bad "a document did not print without vls80" "$tmp/novls.log"

# --- A printer that goes away: the job fails, saying so.
for kind in text document; do
    if [ $kind = text ]; then run=$FILTER input=$tmp/report.txt; else run=$GS_FILTER input=$tmp/pages.ps; fi
    { PPD=$tmp/bounded.ppd "$run" 1 user closed 1 "" "$input" 2> "$tmp/closed.log"; echo $? > "$tmp/closed.status"; } |
        head -c 100 > /dev/null
    if [ "$(cat "$tmp/closed.status")" = 0 ] ||
        ! grep -q '^ERROR: cannot write to the printer: Broken pipe' "$tmp/closed.log"; then
        bad "$kind job to a closed printer: status $(cat "$tmp/closed.status")" "$tmp/closed.log"
    fi
    left_behind "$kind job to a closed printer" "$input"
done

# --- A job cancelled while it prints: its programs and its folder go.
printf '%%!\n{ } loop\n' > "$tmp/cancelled.ps"
PPD=$PPD_FILE "$GS_FILTER" 1 user cancelled 1 "" "$tmp/cancelled.ps" > /dev/null 2> "$tmp/cancelled.log" &
filter_pid=$!
i=0
while [ $i -lt 50 ] && ! pgrep -f -- "$tmp/cancelled.ps" | grep -qv "^$filter_pid\$"; do
    sleep 0.1
    i=$((i + 1))
done
kill -TERM $filter_pid
wait $filter_pid
status=$?
if [ "$status" = 0 ] || ! grep -q '^ERROR: the job was stopped by signal 15' "$tmp/cancelled.log"; then
    bad "a cancelled job: status $status" "$tmp/cancelled.log"
fi
sleep 0.2
left_behind "a cancelled job" "$tmp/cancelled.ps"

# --- Every charset the converter knows, byte-order marks included: the job
# prints as vls80 run directly with that encoding.
printf 'Gr\303\274\303\237e aus K\303\266ln, d\303\251j\303\240 vu\n' > "$tmp/utf8.txt"
for cs in UTF-16 UTF-16LE UTF-16BE UTF-32 UCS-2 CP850; do
    iconv -f UTF-8 -t "$cs" "$tmp/utf8.txt" > "$tmp/cs.txt" || continue
    "$VLS80" --batch --lpt1=- --eject --encoding="$cs" -- "$tmp/cs.txt" LPT1 /Q < /dev/null \
        > "$tmp/cs.want" 2> /dev/null
    CONTENT_TYPE="text/plain;charset=$cs" PPD=$PPD_FILE "$FILTER" 1 user cs 1 "" "$tmp/cs.txt" \
        > "$tmp/cs.got" 2> "$tmp/cs.log"
    cmp -s "$tmp/cs.want" "$tmp/cs.got" || bad "charset $cs prints otherwise than vls80 --encoding=$cs" "$tmp/cs.log"
done

# --- A full temporary folder (a small tmpfs; needs root): a job that needs
# room there fails with the cause; a document with one copy needs none.
if [ "$(id -u)" = 0 ] && mkdir "$tmp/full" && mount -t tmpfs -o size=64k tmpfs "$tmp/full" 2> /dev/null; then
    "$VLS80" --batch --lpt1="$tmp/report.prn" -- "$EXAMPLES/report.txt" < /dev/null > /dev/null 2>&1
    i=0
    while [ $i -lt 40 ]; do cat "$EXAMPLES/report.txt"; i=$((i + 1)); done > "$tmp/report.txt.big"
    "$ESCPVIEW" "$tmp/report.prn" -o "$tmp/report.pdf" > /dev/null 2>&1
    PPD=$PPD_FILE TMPDIR=$tmp/full "$GS_FILTER" 1 user full 1 "" "$tmp/report.pdf" > "$tmp/full1.prn" 2> "$tmp/full.log" ||
        bad "a PDF with one copy failed for want of temporary room" "$tmp/full.log"
    PPD=$PPD_FILE "$GS_FILTER" 1 user roomy 1 "" "$tmp/report.pdf" > "$tmp/roomy.prn" 2> /dev/null
    cmp -s "$tmp/full1.prn" "$tmp/roomy.prn" || bad "a PDF printed otherwise with a full TMPDIR"
    while IFS='|' read -r kind copies input; do
        case $kind in text) run=$FILTER ;; *) run=$GS_FILTER ;; esac
        if [ "$input" = - ]; then
            PPD=$PPD_FILE TMPDIR=$tmp/full "$run" 1 user full "$copies" "" < "$tmp/report.txt.big" > "$tmp/full.prn" 2> "$tmp/full.log"
        else
            PPD=$PPD_FILE TMPDIR=$tmp/full "$run" 1 user full "$copies" "" "$input" > "$tmp/full.prn" 2> "$tmp/full.log"
        fi
        status=$?
        if [ "$status" = 0 ] || ! grep -q '^ERROR: .*No space left on device' "$tmp/full.log"; then
            bad "a $kind job with $copies copies in a full TMPDIR: status $status" "$tmp/full.log"
        fi
        # A job that fails sends nothing of itself.
        [ ! -s "$tmp/full.prn" ] || bad "a $kind job with $copies copies sent part of itself"
        [ -z "$(ls -A "$tmp/full")" ] || bad "a $kind job left files in a full TMPDIR"
    done <<CASES
text|3|$tmp/report.txt
document|2|$tmp/report.pdf
text|1|-
CASES
    umount "$tmp/full"
else
    echo "jobs_test.sh: no tmpfs could be mounted (needs root): a full TMPDIR not tried"
fi
exit $fail
