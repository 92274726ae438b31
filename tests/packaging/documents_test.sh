#!/bin/sh
# PDF and PostScript through the queue's PPD, offline through cupsfilter:
# vls80-gs must give a valid 8-pin stream whose pages escpview prints with
# the ink where the document has it, one form feed a page, copies after
# one another. The document is a real one: a report printed by vls80,
# made a PDF by escpview (and PostScript by pdftops when it is there).
#   documents_test.sh FILTER PPD VLS80 ESCPVIEW INK_BOX EXAMPLES
FILTER=$1
PPD=$2
VLS80=$3
ESCPVIEW=$4
INK_BOX=$(cd "$(dirname "$5")" && pwd)/$(basename "$5")
EXAMPLES=$6
command -v cupsfilter > /dev/null || { echo "cupsfilter is not installed"; exit 77; }
command -v gs > /dev/null || { echo "Ghostscript (gs) is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# CUPS's own filters too, for the images that come to the filter as PDF.
mkdir -p "$tmp/serverbin/filter"
for f in /usr/lib/cups/filter/*; do
    [ -e "$f" ] && ln -s "$f" "$tmp/serverbin/filter/"
done
cp "$FILTER" "$tmp/serverbin/filter/vls80-gs"
chmod 755 "$tmp" "$tmp/serverbin" "$tmp/serverbin/filter" "$tmp/serverbin/filter/vls80-gs"
echo "ServerBin $tmp/serverbin" > "$tmp/cups-files.conf"

# The document, and where its ink is on each page (in dots of 240 x 216 dpi
# from the paper's corner).
"$VLS80" --batch --lpt1="$tmp/report.prn" -- "$EXAMPLES/report.txt" < /dev/null > /dev/null 2>&1
"$ESCPVIEW" "$tmp/report.prn" -o "$tmp/report.pdf" > /dev/null || exit 1
mkdir "$tmp/want"
"$ESCPVIEW" --dot-grid "$tmp/report.prn" -o "$tmp/want/page.png" > /dev/null || exit 1
# The ink boxes of the pages in DIR, in page order (page-1.png, page-2.png ...).
boxes() {
    # shellcheck disable=SC2046
    (cd "$1" && "$INK_BOX" $(ls | sort -t- -k2 -n))
}
boxes "$tmp/want" > "$tmp/want.box" || exit 1
pages=$(wc -l < "$tmp/want.box")
[ "$pages" -ge 2 ] || { echo "the report is not two pages or more"; exit 1; }
types="application/pdf|report.pdf"
if command -v pdftops > /dev/null && pdftops "$tmp/report.pdf" "$tmp/report.ps"; then
    types="$types application/postscript|report.ps"
fi

# PRINTED TYPE OPTIONS COPIES: the stream printed, checked.
check() {
    name="$2 with '$3', $4 copies"
    if ! grep -q '^INFO: printing with Ghostscript' "$tmp/log"; then
        echo "FAIL: $name: not printed through Ghostscript"
        grep -E '^(ERROR|INFO):' "$tmp/log" | head -5
        fail=1
        return
    fi
    # Every page ends with a form feed (and the printer's reset).
    ends=$(od -An -c "$1" | tr -d ' \n' | grep -o '\\f033@' | wc -l)
    if [ "$ends" -lt "$((pages * $4))" ] || [ "$(tail -c 3 "$1" | od -An -c | tr -d ' ')" != '\f033@' ]; then
        echo "FAIL: $name: $ends page ends for $((pages * $4)) pages"
        fail=1
    fi
    rm -rf "$tmp/got"
    mkdir "$tmp/got"
    # A valid stream: escpview prints it and skips no command of it.
    if ! "$ESCPVIEW" --dot-grid "$1" -o "$tmp/got/page.png" > "$tmp/escpview.log" 2>&1 ||
        [ -s "$tmp/escpview.log" ]; then
        echo "FAIL: $name: escpview does not print the stream as it is"
        head -5 "$tmp/escpview.log"
        fail=1
        return
    fi
    copy=1
    : > "$tmp/want.boxes"
    while [ "$copy" -le "$4" ]; do cat "$tmp/want.box" >> "$tmp/want.boxes"; copy=$((copy + 1)); done
    boxes "$tmp/got" > "$tmp/got.box"
    # Each edge within two dots: the document's dots are round on its pages.
    if ! awk 'NR == FNR { want[FNR] = $0; n = FNR; next }
              { split(want[FNR], w, " ")
                for (i = 1; i <= 4; i++) if ($i - w[i] > 2 || w[i] - $i > 2) bad = 1 }
              END { exit bad || FNR != n }' "$tmp/want.boxes" "$tmp/got.box"; then
        echo "FAIL: $name: the ink is not where the document has it (left top right bottom)"
        paste "$tmp/want.boxes" "$tmp/got.box" | head -6
        fail=1
    fi
}

for t in $types; do
    type=${t%%|*}
    file=$tmp/${t#*|}
    n=0
    for options in "" "VlsQuality=Fast" "VlsQuality=Letter PageSize=Letter"; do
        n=$((n + 1))
        o=""
        for option in $options; do o="$o -o $option"; done
        # shellcheck disable=SC2086
        cupsfilter -c "$tmp/cups-files.conf" -p "$PPD" -m printer/foo -e -i "$type" $o \
            "$file" > "$tmp/out.prn" 2> "$tmp/log"
        check "$tmp/out.prn" "$type" "$options" 1
        cp "$tmp/out.prn" "$tmp/quality$n.prn"
    done
    # The fast quality is the other driver; letter quality prints as quality.
    if cmp -s "$tmp/quality1.prn" "$tmp/quality2.prn" ||
        ! cmp -s "$tmp/quality1.prn" "$tmp/quality3.prn"; then
        echo "FAIL: $type: VlsQuality=Fast prints as the default, or Letter does not"
        fail=1
    fi
done
# Copies: the job's stream again, from the next sheet on.
cupsfilter -c "$tmp/cups-files.conf" -p "$PPD" -m printer/foo -e -i application/pdf -n 2 \
    "$tmp/report.pdf" > "$tmp/two.prn" 2> "$tmp/log"
check "$tmp/two.prn" application/pdf "" 2

# An image goes through CUPS's imagetopdf, when it is there, and then through
# Ghostscript too: the page of the report, scaled into the printable area.
if [ -x "$tmp/serverbin/filter/imagetopdf" ]; then
    cupsfilter -c "$tmp/cups-files.conf" -p "$PPD" -m printer/foo -e -i image/png \
        "$tmp/want/page-1.png" > "$tmp/image.prn" 2> "$tmp/log"
    rm -rf "$tmp/got"
    mkdir "$tmp/got"
    if ! grep -q '^INFO: printing with Ghostscript' "$tmp/log" ||
        ! "$ESCPVIEW" --dot-grid "$tmp/image.prn" -o "$tmp/got/page.png" > /dev/null 2>&1 ||
        [ "$(boxes "$tmp/got" | grep -vc blank)" != 1 ] ||
        [ "$(tail -c 3 "$tmp/image.prn" | od -An -c | tr -d ' ')" != '\f033@' ]; then
        echo "FAIL: image/png is not printed through Ghostscript on one page"
        grep -E '^(ERROR|INFO):' "$tmp/log" | head -5
        fail=1
    fi
fi

# A document Ghostscript cannot read fails the job with a message.
printf '%%PDF-1.4\nnot a document\n' > "$tmp/broken.pdf"
if cupsfilter -c "$tmp/cups-files.conf" -p "$PPD" -m printer/foo -e -i application/pdf \
    "$tmp/broken.pdf" > "$tmp/out.prn" 2> "$tmp/log" ||
    ! grep -q '^ERROR: Ghostscript could not print the document' "$tmp/log"; then
    echo "FAIL: a broken PDF did not fail the job with a message"
    grep -E '^(ERROR|INFO):' "$tmp/log" | head -5
    fail=1
fi
exit $fail
