#!/bin/sh
# The filter and the PPD as CUPS runs them, offline through cupsfilter: the
# bytes that reach the printer equal those of vls80 run directly with the
# matching switches.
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
printed=0
for job in "$tmp/short.txt" "$EXAMPLES"/*.txt; do
    while IFS='|' read -r options switches; do
        "$VLS80" --batch --lpt1=- -- "$job" LPT1 $switches < /dev/null > "$tmp/want" 2> /dev/null
        [ -s "$tmp/want" ] && printed=1
        o=""
        for option in $options; do o="$o -o $option"; done
        # shellcheck disable=SC2086
        cupsfilter -c "$tmp/cups-files.conf" -p "$PPD" -m printer/foo -e -i text/plain $o \
            "$job" > "$tmp/got" 2> "$tmp/log"
        if ! cmp -s "$tmp/want" "$tmp/got"; then
            echo "FAIL: $(basename "$job") with options '$options' differs from vls80 $switches"
            grep -E '^(ERROR|INFO):' "$tmp/log" | head -10
            fail=1
        fi
    done <<'CASES'
|/Q
VlsQuality=Fast|/F
VlsQuality=Letter VlsMarginSkip=True|/L /O
VlsDirect=True|/Q /D
CASES
done
# The starting font is a font command in front of the text (when FONT5 is
# there to be found).
{ printf '\\05'; cat "$tmp/short.txt"; } > "$tmp/font5.txt"
if "$VLS80" --batch --lpt1=- -- "$tmp/font5.txt" LPT1 < /dev/null > "$tmp/want" 2> /dev/null; then
    cupsfilter -c "$tmp/cups-files.conf" -p "$PPD" -m printer/foo -e -i text/plain \
        -o VlsFont=Font5 "$tmp/short.txt" > "$tmp/got" 2> "$tmp/log"
    "$VLS80" --batch --lpt1=- -- "$tmp/short.txt" LPT1 < /dev/null > "$tmp/font1" 2> /dev/null
    if ! cmp -s "$tmp/want" "$tmp/got" || cmp -s "$tmp/font1" "$tmp/got"; then
        printf '%s\n' 'FAIL: VlsFont=Font5 does not print as \05 in front of the text does'
        grep -E '^(ERROR|INFO):' "$tmp/log" | head -10
        fail=1
    fi
fi

if [ "$fail" = 0 ] && [ "$printed" = 0 ]; then
    echo "vls80 printed nothing: nothing to compare yet"
    exit 77
fi
exit $fail
