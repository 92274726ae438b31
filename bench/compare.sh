#!/bin/sh
# Pages per second of vls80 beside the pipeline a Linux user would otherwise
# use for an Epson 9-pin printer (enscript into Ghostscript's eps9high
# device), on the same generated document of 100 pages (6,600 lines of about
# 75 characters). Each side runs three times; the medians are compared.
#
#   bench/compare.sh [BUILD_DIR]
set -e
BUILD=${1:-build}
PAGES=100
ROOT=$(cd "$(dirname "$0")/.." && pwd)
case $BUILD in /*) ;; *) BUILD=$(pwd)/$BUILD ;; esac

if ! command -v enscript >/dev/null 2>&1 || ! command -v gs >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
        echo "Installing enscript and ghostscript..."
        apt-get install -y -q enscript ghostscript >/dev/null 2>&1 ||
            { apt-get update -q >/dev/null 2>&1 && apt-get install -y -q enscript ghostscript >/dev/null 2>&1; }
    fi
fi
for tool in enscript gs; do
    command -v $tool >/dev/null 2>&1 || { echo "compare.sh: $tool is needed (apt-get install enscript ghostscript)" >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# 6,600 lines of 68 to 78 characters: words of 1 to 10 letters.
awk -v lines=$((PAGES * 66)) 'BEGIN {
    srand(1);
    for (n = 0; n < lines; ++n) {
        target = 68 + int(rand() * 11); line = "";
        while (length(line) < target) {
            len = 1 + int(rand() * 10); word = "";
            for (i = 0; i < len; ++i) word = word sprintf("%c", 97 + int(rand() * 26));
            line = (line == "") ? word : line " " word;
        }
        print substr(line, 1, target);
    }
}' > doc.txt

now() { date +%s%N; }
# Median of three wall-clock times, in nanoseconds, of the command given.
median3() {
    for i in 1 2 3; do
        t0=$(now); "$@" >/dev/null 2>&1; t1=$(now); echo $((t1 - t0))
    done | sort -n | sed -n 2p
}

pipeline() {
    enscript -q -B -f Courier10 --media=Letter --margins=36:36:30:30 -p - doc.txt |
        gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps9high -r240x216 -sOutputFile=out.prn -
}

# Ours: the program itself when it can print to a file, else the core on the
# in-memory platform (bench/run_file.cpp).
FONTS=""
[ -d "$ROOT/fonts" ] && FONTS="$ROOT/fonts"
FONT_OPTION=""
[ -n "$FONTS" ] && FONT_OPTION="--fonts=$FONTS"
ours_program() { "$BUILD/vls80" --batch --lpt1=ours.prn $FONT_OPTION doc.txt; }
ours_core() { "$BUILD/bench/vls_run_file" doc.txt ours.prn $FONTS; }
OURS=ours_program
if ! ours_program >/dev/null 2>&1 || [ ! -s ours.prn ]; then
    OURS=ours_core
    echo "(vls80 cannot print to a file here: timing the core through bench/vls_run_file)"
fi

t_pipe=$(median3 pipeline)
t_ours=$(median3 $OURS)
pipe_bytes=$(wc -c < out.prn)
ours_bytes=$(wc -c < ours.prn)

awk -v tp="$t_pipe" -v to="$t_ours" -v pages=$PAGES -v bp="$pipe_bytes" -v bo="$ours_bytes" 'BEGIN {
    pp = pages / (tp / 1e9); po = pages / (to / 1e9);
    printf "%-40s %10s %12s %14s\n", "", "seconds", "pages/s", "printer bytes";
    printf "%-40s %10.3f %12.1f %14d\n", "enscript | gs eps9high (240x216)", tp / 1e9, pp, bp;
    printf "%-40s %10.3f %12.1f %14d\n", "vls80 (quality mode)", to / 1e9, po, bo;
    printf "ratio: vls80 is %.1f times as fast\n", po / pp;
}'
