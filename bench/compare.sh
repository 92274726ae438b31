#!/bin/sh
# The speed and memory figures of the built programs, run as a user would
# run them, on generated text files in a tmpfs folder. Every job runs RUNS
# times, the jobs interleaved round by round; each figure is a median. On a
# loaded machine read the ratios rather than the absolute rates.
#
#   bench/compare.sh [BUILD_DIR]
#   PAGES   pages of plain text for the print jobs (default 1000)
#   FPAGES  pages of the font-change document (default 300)
#   EPAGES  pages of text stream for escpview, and a quarter as many of
#           dense graphics and of colour text (default 40)
#   RUNS    rounds (default 5)
#
# The peer column (enscript into Ghostscript's eps9high device) needs
# enscript and ghostscript; as root they are installed through
# scripts/ensure-deps.sh, otherwise that column is skipped with a message.
set -eu
BUILD=${1:-build}
PAGES=${PAGES:-1000}
FPAGES=${FPAGES:-300}
EPAGES=${EPAGES:-40}
RUNS=${RUNS:-5}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
case $BUILD in /*) ;; *) BUILD=$(pwd)/$BUILD ;; esac
VLS80=$BUILD/vls80
ESCPVIEW=$BUILD/src/escpview/escpview
[ -x "$ESCPVIEW" ] || ESCPVIEW=$BUILD/src/printer/escpview
[ -x "$VLS80" ] || { echo "compare.sh: no $VLS80: build first (make build)" >&2; exit 1; }

if [ "$(id -u)" = 0 ]; then
    VLS_EXTRA_PACKAGES="enscript ghostscript time" sh "$ROOT/scripts/ensure-deps.sh" >/dev/null 2>&1 || true
fi
PEER=yes
for tool in enscript gs; do
    command -v $tool >/dev/null 2>&1 || PEER=""
done
[ -n "$PEER" ] || echo "(no enscript or gs: the peer column is skipped; apt-get install enscript ghostscript)"
TIME=/usr/bin/time
[ -x $TIME ] || TIME=""
[ -n "$TIME" ] || echo "(no /usr/bin/time: peak memory is not measured; apt-get install time)"

# A tmpfs folder when there is one, so the figures are not those of a disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    WORK=$(mktemp -d /dev/shm/vls80-bench-XXXXXX)
else
    WORK=$(mktemp -d)
fi
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir fontdir empty
cp "$ROOT"/fonts/FONT[0-9]* fontdir/

# Lines of 68 to 78 characters of words of 1 to 10 letters, 66 a page.
# With FONTS=1 every word is preceded by a font change, \2 and \1 in turn:
# the same printed text in two fonts.
gen() {
    LC_ALL=C awk -v lines=$(($1 * 66)) -v fonts="$2" 'BEGIN {
        srand(1); f = 0;
        for (n = 0; n < lines; ++n) {
            target = 68 + int(rand() * 11); line = ""; out = "";
            while (length(line) < target) {
                len = 1 + int(rand() * 10); word = "";
                for (i = 0; i < len; ++i) word = word sprintf("%c", 97 + int(rand() * 26));
                if (length(line) + (line == "" ? 0 : 1) + len > target)
                    word = substr(word, 1, target - length(line) - (line == "" ? 0 : 1));
                if (word == "") break;
                sep = (line == "") ? "" : " ";
                line = line sep word;
                out = out sep (fonts ? "\\" (f ? 1 : 2) : "") word; f = !f;
            }
            print out;
        }
    }'
}
gen "$PAGES" 0 > doc.txt
gen "$FPAGES" 0 > plain_small.txt
gen "$FPAGES" 1 > fonts.txt
gen 100 0 > rss100.txt
gen $((PAGES > 2000 ? PAGES : 2000)) 0 > rssbig.txt
gen "$EPAGES" 0 > epages.txt
# A current folder of 20,000 other files and no fonts: a name lookup that
# scans the folder for another letter case shows there.
mkdir bigdir
(cd bigdir && seq 1 20000 | sed 's/^/file/' | xargs touch)
# A font written in the last two seconds is read in full at every use (its
# times could not show a change within the file clock's tick).
sleep 2

# The programs' streams for the copy floor and for escpview.
for q in F Q L; do
    "$VLS80" --batch --lpt1=out_$q.prn --fonts=fontdir doc.txt /$q >/dev/null
done
"$VLS80" --batch --lpt1=epages.prn --fonts=fontdir epages.txt >/dev/null
# A page of dense graphics: passes of 1,920 columns of random dots, 8/216
# inch apart so that three passes fill every dot row, down the whole form;
# EPAGES/4 (at least 2) such pages.
LC_ALL=C awk -v pages=$((EPAGES / 4 > 2 ? EPAGES / 4 : 2)) 'BEGIN {
    srand(2); printf "\033@\0333%c", 8;
    for (p = 0; p < pages; ++p) {
        for (r = 0; r < 280; ++r) {
            printf "\r\033Z%c%c", 1920 % 256, int(1920 / 256);
            for (i = 0; i < 1920; ++i) printf "%c", int(rand() * 256);
            printf "\n";
        }
        printf "\f";
    }
}' > dense.prn
DENSE_PAGES=$((EPAGES / 4 > 2 ? EPAGES / 4 : 2))
# As many pages of 60 lines of text, each line in the next of the seven
# ribbon colours.
LC_ALL=C awk -v pages=$DENSE_PAGES 'BEGIN {
    line = "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs. "
    printf "\033@"
    for (p = 0; p < pages; p++) {
        for (i = 0; i < 60; i++) printf "\033r%c%s\r\n", i % 7, substr(line, 1, 80)
        printf "\f"
    }
}' > colour.prn

# The jobs: each a shell function, timed by name, writing to $OUT.
OUT=$WORK/out
job_q() { "$VLS80" --batch --lpt1="$OUT" --fonts=fontdir doc.txt /Q; }
job_f() { "$VLS80" --batch --lpt1="$OUT" --fonts=fontdir doc.txt /F; }
job_l() { "$VLS80" --batch --lpt1="$OUT" --fonts=fontdir doc.txt /L; }
job_qnull() { "$VLS80" --batch --lpt1=/dev/null --fonts=fontdir doc.txt /Q; }
job_qpipe() { "$VLS80" --batch --lpt1=- --fonts=fontdir doc.txt /Q | cat > "$OUT"; }
job_cat_q() { cat out_Q.prn > "$OUT"; }
job_cat_f() { cat out_F.prn > "$OUT"; }
job_cat_l() { cat out_L.prn > "$OUT"; }
job_peer() {
    enscript -q -B -f Courier10 --media=Letter --margins=36:36:30:30 -p - doc.txt |
        gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps9high -r240x216 -sOutputFile="$OUT" -
}
# Font changes: fonts in the current folder, in a folder of 20,000 files,
# and the shipped fonts (no font in the current folder, no --fonts).
job_plain_cwd() { (cd fontdir && "$VLS80" --batch --lpt1="$OUT" ../plain_small.txt); }
job_plain_big() { (cd bigdir && "$VLS80" --batch --lpt1="$OUT" --fonts=../fontdir ../plain_small.txt); }
job_fonts_cwd() { (cd fontdir && "$VLS80" --batch --lpt1="$OUT" ../fonts.txt); }
job_fonts_big() { (cd bigdir && "$VLS80" --batch --lpt1="$OUT" --fonts=../fontdir ../fonts.txt); }
job_fonts_shipped() { (cd empty && "$VLS80" --batch --lpt1="$OUT" ../fonts.txt); }
job_plain_shipped() { (cd empty && "$VLS80" --batch --lpt1="$OUT" ../plain_small.txt); }

JOBS_OPT=""
if [ -x "$ESCPVIEW" ] && "$ESCPVIEW" --help 2>&1 | grep -q -- '--jobs'; then JOBS_OPT=yes; fi
ev() { "$ESCPVIEW" --dpi 360 "$@"; }
job_ev_text_pdf() { ev epages.prn -o ev.pdf; }
job_ev_text_png() { ev epages.prn -o ev.png; }
job_ev_dense_pdf() { ev dense.prn -o ev.pdf; }
job_ev_dense_png() { ev dense.prn -o ev.png; }
job_ev_colour_pdf() { ev colour.prn -o ev.pdf; }
job_ev_colour_png() { ev colour.prn -o ev.png; }
job_ev_text_pdf_j1() { ev --jobs=1 epages.prn -o ev.pdf; }
job_ev_text_png_j1() { ev --jobs=1 epages.prn -o ev.png; }
job_ev_dense_pdf_j1() { ev --jobs=1 dense.prn -o ev.pdf; }
job_ev_dense_png_j1() { ev --jobs=1 dense.prn -o ev.png; }
job_ev_colour_pdf_j1() { ev --jobs=1 colour.prn -o ev.pdf; }
job_ev_colour_png_j1() { ev --jobs=1 colour.prn -o ev.png; }
job_ev_text_pdf_j4() { ev --jobs=4 epages.prn -o ev.pdf; }
job_ev_text_png_j4() { ev --jobs=4 epages.prn -o ev.png; }
job_ev_dense_pdf_j4() { ev --jobs=4 dense.prn -o ev.pdf; }
job_ev_dense_png_j4() { ev --jobs=4 dense.prn -o ev.png; }
job_ev_colour_pdf_j4() { ev --jobs=4 colour.prn -o ev.pdf; }
job_ev_colour_png_j4() { ev --jobs=4 colour.prn -o ev.png; }

JOBS="q f l qnull qpipe cat_q cat_f cat_l plain_cwd fonts_cwd plain_big fonts_big plain_shipped fonts_shipped"
[ -n "$PEER" ] && JOBS="$JOBS peer"
if [ -x "$ESCPVIEW" ]; then
    if [ -n "$JOBS_OPT" ]; then
        for s in text dense colour; do for f in pdf png; do
            JOBS="$JOBS ev_${s}_${f}_j1 ev_${s}_${f}_j4"
        done; done
    else
        JOBS="$JOBS ev_text_pdf ev_text_png ev_dense_pdf ev_dense_png ev_colour_pdf ev_colour_png"
    fi
fi

now() { date +%s%N; }
: > times
r=0
while [ $r -lt "$RUNS" ]; do
    for j in $JOBS; do
        # Every job writes a file of its own that does not exist yet (the
        # time to free a large file it replaced would count otherwise).
        OUT=$WORK/out.$j
        t0=$(now)
        job_$j >/dev/null 2>&1 || { echo "compare.sh: job $j failed" >&2; exit 1; }
        t1=$(now)
        rm -f "$OUT" ev.pdf ev*.png
        echo "$j $((t1 - t0))" >> times
    done
    r=$((r + 1))
done
# Median seconds of a job.
med() {
    awk -v j="$1" '$1 == j { print $2 }' times | sort -n |
        awk '{ a[NR] = $1 } END { printf "%.4f", (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) / 1e9 }'
}
# Peak resident set of a command, in KiB.
peak() {
    if [ -n "$TIME" ]; then
        $TIME -f %M -o rss.txt "$@" >/dev/null 2>&1 || { echo "compare.sh: $* failed" >&2; exit 1; }
        rm -f "$OUT" ev.pdf ev*.png
        tail -n 1 rss.txt
    else
        echo 0
    fi
}

row() { printf '%-52s %9s %11s %s\n' "$1" "$2" "$3" "$4"; }
rate() { awk -v p="$1" -v t="$2" 'BEGIN { printf "%.0f", p / t }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "vls80 and escpview, medians of $RUNS interleaved runs ($(nproc) processors)"
echo
row "job" "seconds" "pages/s" "ratio"
tq=$(med q); tf=$(med f); tl=$(med l)
cq=$(med cat_q); cf=$(med cat_f); cl=$(med cat_l)
row "$PAGES plain pages /Q to a tmpfs file" "$tq" "$(rate "$PAGES" "$tq")" "$(ratio "$tq" "$cq") x cat of its $(wc -c < out_Q.prn) bytes"
row "  cat of the same bytes" "$cq" "$(rate "$PAGES" "$cq")" ""
row "$PAGES plain pages /Q to /dev/null" "$(med qnull)" "$(rate "$PAGES" "$(med qnull)")" ""
tqp=$(med qpipe)
row "$PAGES plain pages /Q through a pipe to cat" "$tqp" "$(rate "$PAGES" "$tqp")" "$(ratio "$tqp" "$cq") x cat of its bytes"
row "$PAGES plain pages /F to a tmpfs file" "$tf" "$(rate "$PAGES" "$tf")" "$(ratio "$tf" "$cf") x cat of its $(wc -c < out_F.prn) bytes"
row "$PAGES plain pages /L to a tmpfs file" "$tl" "$(rate "$PAGES" "$tl")" "$(ratio "$tl" "$cl") x cat of its $(wc -c < out_L.prn) bytes"
if [ -n "$PEER" ]; then
    tp=$(med peer)
    row "$PAGES pages, enscript | gs eps9high" "$tp" "$(rate "$PAGES" "$tp")" "vls80 /Q is $(ratio "$tp" "$tq") x as fast"
fi
for v in cwd:"the current folder" big:"--fonts, 20,000 files here" shipped:"the shipped fonts"; do
    name=${v%%:*}; what=${v#*:}
    t=$(med fonts_$name); base=$(med plain_$name)
    row "$FPAGES plain pages, $what" "$base" "$(rate "$FPAGES" "$base")" ""
    row "  \\1/\\2 in every word" "$t" "$(rate "$FPAGES" "$t")" "$(ratio "$t" "$base") x plain text"
done
if [ -x "$ESCPVIEW" ]; then
    for s in text dense colour; do
        n=$EPAGES; [ $s = text ] || n=$DENSE_PAGES
        for f in pdf png; do
            if [ -n "$JOBS_OPT" ]; then
                t1=$(med ev_${s}_${f}_j1); t4=$(med ev_${s}_${f}_j4)
                row "escpview $n $s pages to $f, 360 dpi, --jobs=1" "$t1" "$(rate "$n" "$t1")" ""
                row "escpview $n $s pages to $f, 360 dpi, --jobs=4" "$t4" "$(rate "$n" "$t4")" "$(ratio "$t1" "$t4") x --jobs=1"
            else
                t=$(med ev_${s}_${f})
                row "escpview $n $s pages to $f, 360 dpi" "$t" "$(rate "$n" "$t")" ""
            fi
        done
    done
fi

if [ -n "$TIME" ]; then
    echo
    echo "peak memory (KiB)"
    bigpages=$((PAGES > 2000 ? PAGES : 2000))
    for q in F Q L; do
        a=$(peak "$VLS80" --batch --lpt1="$OUT" --fonts=fontdir rss100.txt /$q)
        b=$(peak "$VLS80" --batch --lpt1="$OUT" --fonts=fontdir rssbig.txt /$q)
        row "vls80 /$q, 100 pages and $bigpages pages" "$a" "$b" ""
    done
    a=$(peak "$VLS80" --batch --lpt1="$OUT" fonts.txt)
    row "vls80, $FPAGES pages with \\1/\\2 every word" "$a" "" ""
    if [ -x "$ESCPVIEW" ]; then
        for f in pdf png; do
            for j in ${JOBS_OPT:+--jobs=1} ""; do
                a=$(peak "$ESCPVIEW" --dpi 360 $j epages.prn -o ev.$f)
                b=$(peak "$ESCPVIEW" --dpi 360 $j dense.prn -o ev.$f)
                c=$(peak "$ESCPVIEW" --dpi 360 $j colour.prn -o ev.$f)
                row "escpview to $f${j:+ $j}, $EPAGES text, $DENSE_PAGES dense, $DENSE_PAGES colour" "$a" "$b" "$c"
            done
        done
    fi
fi
