#!/bin/sh
# Pages per second and peak memory of the built escpview at 360 dpi, on
# real streams, as a user runs it:
#   text      100 pages of 60 lines of 80 characters sent as text, each
#             ended by a form feed
#   vls80     100 pages that vls80 printed in graphics mode (its shipped
#             fonts), drawn with the alignment of vls80 --preview (--top 6)
#   graphics  20 pages of dense ESC Z graphics (every pass 1920 columns of
#             random dots, three interleaved passes a band)
#   colour    20 pages of 60 lines of text, each line in the next of the
#             seven ribbon colours (ESC r)
# to PDF and to PNG with one job, and the gain of --jobs=4 over one job.
# The goals: 25 pages/s to PDF and 40 to PNG on one core, 2.5 times that
# with four jobs, under 64 MB for one job.
#   bench/escpview_bench.sh [BUILD]      (BUILD defaults to build)
set -eu
BUILD=$(cd "${1:-build}" && pwd)
VIEW="$BUILD/src/escpview/escpview"
VLS80="$BUILD/vls80"
[ -x "$VIEW" ] && [ -x "$VLS80" ] || { echo "build escpview and vls80 first" >&2; exit 2; }
fonts=$(cd "$(dirname "$0")/../fonts" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The streams.
LC_ALL=C awk 'BEGIN {
    line = "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs. "
    for (p = 0; p < 100; p++) { for (i = 0; i < 60; i++) printf "%s\r\n", substr(line, 1, 80); printf "\f" }
}' > "$tmp/text.prn"
LC_ALL=C awk 'BEGIN { for (i = 0; i < 6600; i++) printf "Line %d of the report: gjpqy, and a few more words to fill it.\n", i }' \
    > "$tmp/report.txt"
(cd "$tmp" && "$VLS80" --batch --fonts="$fonts" --lpt1=vls80.prn report.txt < /dev/null > /dev/null 2>&1)
LC_ALL=C awk 'BEGIN {
    srand(1); printf "\033@"
    for (p = 0; p < 20; p++) {
        for (b = 0; b < 98; b++) {
            for (k = 0; k < 3; k++) {
                printf "\r\033Z%c%c", 128, 7
                for (c = 0; c < 1920; c++) printf "%c", int(rand() * 256)
                printf "\033J%c", 1
            }
            printf "\033J%c", 21
        }
        printf "\f"
    }
}' > "$tmp/graphics.prn"

LC_ALL=C awk 'BEGIN {
    line = "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs. "
    printf "\033@"
    for (p = 0; p < 20; p++) {
        for (i = 0; i < 60; i++) printf "\033r%c%s\r\n", i % 7, substr(line, 1, 80)
        printf "\f"
    }
}' > "$tmp/colour.prn"

now() { date +%s%N; }
# Runs escpview on STREAM with the options; prints "SECONDS PEAK_KB".
run() {
    stream=$1 out=$2
    shift 2
    rm -f "$tmp"/out*
    start=$(now)
    if command -v /usr/bin/time > /dev/null 2>&1; then
        /usr/bin/time -f %M -o "$tmp/rss" "$VIEW" "$@" "$tmp/$stream.prn" -o "$tmp/$out"
        kb=$(cat "$tmp/rss")
    else
        "$VIEW" "$@" "$tmp/$stream.prn" -o "$tmp/$out"
        kb=-
    fi
    end=$(now)
    echo "$(( (end - start) / 1000000 )) $kb"
}

printf '%-9s %-4s %5s %10s %8s %10s %8s\n' stream to pages "1 job p/s" "peak MB" "4 jobs p/s" gain
for stream in text vls80 graphics colour; do
    top=0
    [ "$stream" = vls80 ] && top=6
    for kind in pdf png; do
        set -- $(run "$stream" "out.$kind" --top=$top --jobs=1)
        ms1=$1 kb=$2
        if [ "$kind" = pdf ]; then
            pages=$(pdfinfo "$tmp/out.pdf" 2> /dev/null | awk '/^Pages:/ { print $2 }')
        else
            pages=$(ls "$tmp" | grep -c '^out.*\.png$')
        fi
        set -- $(run "$stream" "out.$kind" --top=$top --jobs=4)
        ms4=$1
        awk -v s="$stream" -v k="$kind" -v n="${pages:-0}" -v a="$ms1" -v b="$ms4" -v kb="$kb" 'BEGIN {
            mb = kb == "-" ? "-" : sprintf("%.1f", kb / 1024)
            printf "%-9s %-4s %5d %10.1f %8s %10.1f %7.2fx\n", s, k, n, n * 1000 / a, mb, n * 1000 / b, a / b
        }'
    done
done
