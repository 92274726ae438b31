#!/bin/sh
# The CUPS filter on its own, with a stand-in for vls80 that reports how it
# was called: the PPD defaults and the job's options become the right
# switches, the starting font goes in front of the right line, the job
# reaches the program unchanged, and the program's console becomes CUPS
# messages.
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

# Switches from the options: the queue's defaults, then the job's options.
printf 'text\n' > "$tmp/job.txt"
while IFS='|' read -r options switches; do
    sh "$FILTER" 7 user title 1 "$options" "$tmp/job.txt" > "$tmp/out" 2> /dev/null
    {
        printf 'arg --batch\narg --lpt1=-\narg --\narg %s\narg LPT1\n' "$tmp/job.txt"
        for s in $switches; do printf 'arg %s\n' "$s"; done
        printf 'input:text\n\nstdin:\n'
    } > "$tmp/want"
    expect "options '$options'" "$tmp/want" "$tmp/out"
done <<'CASES'
|/Q
job-uuid=urn:uuid:1 VlsQuality=Fast|/F
VlsQuality=Letter VlsDirect=True VlsMarginSkip=True|/L /D /O
VlsDirect VlsMarginSkip|/Q /D /O
VlsDirect=True noVlsDirect VlsMarginSkip=False|/Q
'VlsQuality=Fast' VlsDirect=yes|/F /D
CASES

# The queue's defaults come from its PPD.
sed 's/^\*DefaultVlsQuality: .*/*DefaultVlsQuality: Letter/; s/^\*DefaultVlsDirect: .*/*DefaultVlsDirect: True/' \
    "$PPD_FILE" > "$tmp/queue.ppd"
PPD=$tmp/queue.ppd sh "$FILTER" 7 user title 1 "" "$tmp/job.txt" 2> /dev/null | grep -x 'arg /[A-Z]' > "$tmp/out"
printf 'arg /L\narg /D\n' > "$tmp/want"
expect "defaults of the queue's PPD" "$tmp/want" "$tmp/out"

# The starting font: its command in front of the first line, or, after a
# leading .EN, in front of the first text line; every other byte unchanged.
font_case() {  # NAME OPTIONS JOB WANT (printf formats)
    printf "$3" > "$tmp/job.txt"
    rm -f "$tmp/got"
    FAKE_COPY=$tmp/got sh "$FILTER" 7 user title 1 "$2" "$tmp/job.txt" > /dev/null 2>&1
    printf "$4" > "$tmp/want"
    expect "$1" "$tmp/want" "$tmp/got"
}
font_case "font 5 before a digit" "VlsFont=Font5" '2 apples\r\n\351t\351\n' '\\052 apples\r\n\351t\351\n'
font_case "font 12" "VlsFont=Font12" 'Dear Sir\n' '\\12Dear Sir\n'
font_case "font 0" "VlsFont=Font0" 'x' '\\00x'
font_case "font 1 is the default" "VlsFont=Font1" 'Dear Sir\n' 'Dear Sir\n'
font_case "leading zeros" "VlsFont=Font008" 'x' '\\08x'
font_case "no such font" "VlsFont=Font32" 'Dear Sir\n' 'Dear Sir\n'
font_case "a number too long" "VlsFont=Font123456789012345678901" 'x' 'x'
font_case "a dot line before .EN" "VlsFont=Font3" '.LM 5\n.EN\n' '\\03.LM 5\n.EN\n'
font_case "after .EN" "VlsFont=Font3" \
    '. en\r\n.LM 5\n\n  \t\r\n   Text .\n' '. en\r\n.LM 5\n\n  \t\r\n   \\03Text .\n'
font_case "only dot commands" "VlsFont=Font3" '.EN\n.PA\n' '.EN\n.PA\n'

# A job on standard input, and more than one copy; the program never gets
# the job's bytes as keys.
printf 'piped\n' | sh "$FILTER" 7 user title 2 "" > "$tmp/out" 2> /dev/null
[ "$(grep -c '^input:piped$' "$tmp/out")" = 2 ] && [ "$(grep -c '^stdin:$' "$tmp/out")" = 2 ] || {
    echo "FAIL: two copies of a job on standard input"
    cat "$tmp/out"
    fail=1
}

# The console becomes CUPS messages; a failed run fails the filter.
printf 'text\n' > "$tmp/job.txt"
FAKE_CONSOLE='  Press any key to continue\r\n\007ERROR - Invalid backslash command: \047\\#\047\r\nsome note\r\nERROR - Input file not found' \
FAKE_STATUS=1 sh "$FILTER" 7 user title 1 "" "$tmp/job.txt" > /dev/null 2> "$tmp/err"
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

sh "$FILTER" 7 user title 2> "$tmp/err" && { echo "FAIL: a short command line gave status 0"; fail=1; }
grep -q '^ERROR: usage' "$tmp/err" || { echo "FAIL: no usage message"; fail=1; }
exit $fail
