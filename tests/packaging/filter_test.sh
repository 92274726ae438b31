#!/bin/sh
# The CUPS filter on its own, with a stand-in for vls80 that reports how it
# was called: the PPD defaults, the job's options and its charset become the
# right switches and job options, the job reaches the program unchanged, the
# copies follow one another, and the program's console becomes CUPS messages.
#   filter_test.sh FILTER
FILTER=$1
PPD_FILE=$(dirname "$0")/../../packaging/vls80.ppd
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# The stand-in prints its arguments, the input file after "--", and what it
# finds on standard input; it writes $FAKE_CONSOLE to standard error and
# exits with $FAKE_STATUS.
cat > "$tmp/vls80" <<'FAKE'
#!/bin/sh
input=""
for a; do
    printf 'arg %s\n' "$a"
    [ "$after" = 1 ] && [ -z "$input" ] && input=$a
    [ "$a" = "--" ] && after=1
done
printf 'input:'
cat "$input"
printf '\nstdin:'
cat
echo
[ -n "$FAKE_COPY" ] && cp "$input" "$FAKE_COPY"
[ -n "$FAKE_RUNS" ] && echo run >> "$FAKE_RUNS"
printf '%b' "${FAKE_CONSOLE:-}" >&2
exit "${FAKE_STATUS:-0}"
FAKE
chmod +x "$tmp/vls80"
VLS80=$tmp/vls80
PPD=$PPD_FILE
export VLS80 PPD

expect() {  # NAME EXPECTED-FILE ACTUAL-FILE
    if ! cmp -s "$2" "$3"; then
        echo "FAIL: $1"
        diff "$2" "$3" | head -20
        fail=1
    fi
}

# Switches and job options from the options: the queue's defaults, then the
# job's options. Values the program does not have are left out. Text is
# printed literally unless VlsCommands=On.
printf 'text\n' > "$tmp/job.txt"
while IFS='|' read -r options jobopts switches; do
    "$FILTER" 7 user title 1 "$options" "$tmp/job.txt" > "$tmp/out" 2> /dev/null
    {
        printf 'arg --batch\narg --lpt1=-\narg --eject\n'
        for s in $jobopts; do printf 'arg %s\n' "$s"; done
        printf 'arg --\narg %s\narg LPT1\n' "$tmp/job.txt"
        for s in $switches; do printf 'arg %s\n' "$s"; done
        printf 'input:text\n\nstdin:\n'
    } > "$tmp/want"
    expect "options '$options'" "$tmp/want" "$tmp/out"
done <<'CASES'
|--encoding=auto --literal|/Q
job-uuid=urn:uuid:1 VlsQuality=Fast|--encoding=auto --literal|/F
VlsQuality=Letter VlsDirect=True VlsMarginSkip=True|--encoding=auto --literal|/L /D /O
VlsDirect VlsMarginSkip|--encoding=auto --literal|/Q /D /O
VlsDirect=True noVlsDirect VlsMarginSkip=False|--encoding=auto --literal|/Q
'VlsQuality=Fast' VlsDirect=yes|--encoding=auto --literal|/F /D
cpi=12 lpi=8|--encoding=auto --cpi=12 --lpi=8 --literal|/Q
cpi=10 lpi=6 cpi=17.0|--encoding=auto --cpi=17 --lpi=6 --literal|/Q
cpi=13 lpi=7 cpi=;reboot|--encoding=auto --literal|/Q
VlsFont=Font5|--encoding=auto --font=5 --literal|/Q
VlsFont=Font012 cpi=17|--encoding=auto --font=12 --cpi=17 --literal|/Q
VlsFont=Font0|--encoding=auto --font=0 --literal|/Q
VlsFont=Font1|--encoding=auto --literal|/Q
VlsFont=Font32|--encoding=auto --literal|/Q
VlsFont=Font123456789012345678901|--encoding=auto --literal|/Q
VlsFont=5|--encoding=auto --literal|/Q
VlsCommands=On|--encoding=auto|/Q
VlsCommands=Off cpi=12|--encoding=auto --cpi=12 --literal|/Q
cpi=12 VlsCommands=on|--encoding=auto --cpi=12|/Q
CASES

# The queue's defaults come from its PPD.
sed 's/^\*DefaultVlsQuality: .*/*DefaultVlsQuality: Letter/; s/^\*DefaultVlsDirect: .*/*DefaultVlsDirect: True/; s/^\*DefaultVlsFont: .*/*DefaultVlsFont: Font7/' \
    "$PPD_FILE" > "$tmp/queue.ppd"
PPD=$tmp/queue.ppd "$FILTER" 7 user title 1 "" "$tmp/job.txt" 2> /dev/null |
    grep -x 'arg /[A-Z]\|arg --font=.*' > "$tmp/out"
printf 'arg --font=7\narg /L\narg /D\n' > "$tmp/want"
expect "defaults of the queue's PPD" "$tmp/want" "$tmp/out"

# The job's charset: from its document format, else auto (the scheduler's
# record of the format is asked for under cupsd: cupsd_test.sh). Only a name
# the system's converter knows reaches the program.
charset_case() {  # CONTENT_TYPE WANT
    CONTENT_TYPE=$1 "$FILTER" 42 user title 1 "" "$tmp/job.txt" 2> /dev/null |
        grep '^arg --encoding=' > "$tmp/out"
    echo "arg --encoding=$2" > "$tmp/want"
    expect "charset of '$1'" "$tmp/want" "$tmp/out"
}
charset_case 'text/plain;charset=iso-8859-1' iso-8859-1
charset_case 'text/plain; charset="UTF-8"' UTF-8
charset_case 'text/plain;charset=windows-1252;x=y' windows-1252
charset_case 'text/plain;charset=utf-16' utf-16
charset_case 'text/plain;charset=UTF-16LE' UTF-16LE
charset_case 'text/plain;charset=UCS-2' UCS-2
charset_case 'text/plain;charset=UTF-32' UTF-32
charset_case 'text/plain;charset=no-such-charset' auto
charset_case 'text/plain;charset=$(reboot)' auto
charset_case 'text/plain;charset=`reboot`' auto
charset_case 'text/plain' auto
# With a scheduler that does not answer, the program chooses.
CONTENT_TYPE=text/plain IPP_PORT=1 "$FILTER" 42 user title 1 "" "$tmp/job.txt" 2> /dev/null |
    grep '^arg --encoding=' > "$tmp/out"
echo "arg --encoding=auto" > "$tmp/want"
expect "charset without an answer from the scheduler" "$tmp/want" "$tmp/out"

# The job's bytes reach the program as they are, with a starting font too.
printf '.EN\r\n2 apples\r\n\351t\351 \\B\n' > "$tmp/job.txt"
FAKE_COPY=$tmp/got "$FILTER" 7 user title 1 "VlsFont=Font5 cpi=12" "$tmp/job.txt" > /dev/null 2>&1
expect "the job unchanged" "$tmp/job.txt" "$tmp/got"

# A job on standard input, and more than one copy: printed once, sent three
# times; the program never gets the job's bytes as keys.
printf 'piped\n' | FAKE_RUNS=$tmp/runs "$FILTER" 7 user title 3 "" > "$tmp/out" 2> /dev/null
[ "$(grep -c '^input:piped$' "$tmp/out")" = 3 ] && [ "$(grep -c '^stdin:$' "$tmp/out")" = 3 ] &&
    [ "$(wc -l < "$tmp/runs")" = 1 ] || {
    echo "FAIL: three copies of a job on standard input"
    cat "$tmp/out"
    fail=1
}

# The console becomes CUPS messages; a failed run fails the filter.
printf 'text\n' > "$tmp/job.txt"
FAKE_CONSOLE='  Press any key to continue\r\n\007ERROR - Invalid backslash command: \047\\#\047\r\nsome note\r\nERROR - Input file not found' \
FAKE_STATUS=1 "$FILTER" 7 user title 1 "" "$tmp/job.txt" > /dev/null 2> "$tmp/err"
status=$?
grep -v '^INFO: printing with' "$tmp/err" > "$tmp/got"
cat > "$tmp/want" <<'WANT'
DEBUG: Press any key to continue
ERROR: Invalid backslash command: '\#'
INFO: some note
ERROR: Input file not found
ERROR: vls80 ended with exit status 1
WANT
expect "messages" "$tmp/want" "$tmp/got"
[ "$status" -ne 0 ] || { echo "FAIL: a failed run gave status 0"; fail=1; }

"$FILTER" 7 user title 2> "$tmp/err" && { echo "FAIL: a short command line gave status 0"; fail=1; }
grep -q '^ERROR: usage' "$tmp/err" || { echo "FAIL: no usage message"; fail=1; }
exit $fail
