#!/bin/sh
# The filter and the PPD as CUPS runs them, offline through cupsfilter: the
# bytes that reach the printer equal those of vls80 run directly with the
# matching switches and job options.
#   cupsfilter_test.sh FILTER PPD VLS80 EXAMPLES
FILTER=$1
PPD=$2
VLS80=$3
EXAMPLES=$4
command -v cupsfilter > /dev/null || { echo "cupsfilter is not installed"; exit 77; }
if command -v cupstestppd > /dev/null && ! cupstestppd -q -I filters "$PPD"; then
    cupstestppd -I filters "$PPD"
    exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# cupsfilter takes the filter from the ServerBin of its configuration; -e
# makes it use the PPD's filter for text/plain.
mkdir -p "$tmp/serverbin/filter"
cp "$FILTER" "$tmp/serverbin/filter/vls80-cups"
chmod 755 "$tmp" "$tmp/serverbin" "$tmp/serverbin/filter" "$tmp/serverbin/filter/vls80-cups"
echo "ServerBin $tmp/serverbin" > "$tmp/cups-files.conf"

printf 'Dear \\BSir\\B,\n\nplain text, \\Ubackslash commands\\U and \\Wwidth\\W.\n' > "$tmp/short.txt"
# Texts not written for the commands, which the queue prints as they stand.
printf '%s\n' 'C:\Users\Bob\Documents\report.txt' 'printf("...\n");' '\section' '.EN' \
    '.LM 5' > "$tmp/listing.txt"
printed=0
for job in "$tmp/short.txt" "$tmp/listing.txt" "$EXAMPLES"/*.txt; do
    while IFS='|' read -r options jobopts switches; do
        # shellcheck disable=SC2086
        "$VLS80" --batch --lpt1=- --eject --encoding=auto $jobopts -- "$job" LPT1 $switches \
            < /dev/null > "$tmp/want" 2> /dev/null
        [ -s "$tmp/want" ] && printed=1
        o=""
        for option in $options; do o="$o -o $option"; done
        # shellcheck disable=SC2086
        cupsfilter -c "$tmp/cups-files.conf" -p "$PPD" -m printer/foo -e -i text/plain $o \
            "$job" > "$tmp/got" 2> "$tmp/log"
        if ! cmp -s "$tmp/want" "$tmp/got"; then
            echo "FAIL: $(basename "$job") with options '$options' differs from vls80 $jobopts $switches"
            grep -E '^(ERROR|INFO):' "$tmp/log" | head -10
            fail=1
        fi
    done <<'CASES'
|--literal|/Q
VlsQuality=Fast|--literal|/F
VlsQuality=Letter VlsMarginSkip=True|--literal|/L /O
VlsDirect=True|--literal|/Q /D
VlsFont=Font5 cpi=12 lpi=8|--font=5 --cpi=12 --lpi=8 --literal|/Q
VlsCodePage=CP852 cpi=12|--code-page=852 --cpi=12 --literal|/Q
VlsCodePage=CP866 VlsDirect=True|--code-page=866 --literal|/Q /D
VlsDirect=True cpi=17|--cpi=17 --literal|/Q /D
VlsCommands=On||/Q
VlsCommands=On VlsDirect=True cpi=12|--cpi=12|/Q /D
CASES
done

# The job options change the print: each is a job of its own, not the
# default one (when FONT5 is there to be found).
"$VLS80" --batch --lpt1=- --eject --literal -- "$tmp/short.txt" LPT1 < /dev/null > "$tmp/plain" 2> /dev/null
for options in "VlsFont=Font5" "cpi=12" "lpi=8" "VlsCommands=On"; do
    cupsfilter -c "$tmp/cups-files.conf" -p "$PPD" -m printer/foo -e -i text/plain \
        -o "$options" "$tmp/short.txt" > "$tmp/got" 2> "$tmp/log"
    if [ ! -s "$tmp/got" ] || cmp -s "$tmp/plain" "$tmp/got"; then
        echo "FAIL: $options prints as a job without it"
        grep -E '^(ERROR|INFO):' "$tmp/log" | head -10
        fail=1
    fi
done

if [ "$fail" = 0 ] && [ "$printed" = 0 ]; then
    echo "vls80 printed nothing: nothing to compare yet"
    exit 77
fi
exit $fail
