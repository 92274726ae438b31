#!/bin/sh
# Bytes and drawing times of the PDF pages, and how far they look like the
# PNG pages, on real files as a user makes them:
#   letter    vls80 --preview of examples/letter.txt
#   page      vls80 --preview of one full page of text (62 lines of words)
#   100pages  vls80 --preview of 100 such pages
#   graphics  escpview of tests/escpview/graphics_densities.prn
#   colour    escpview of one page of 60 lines, each in the next ribbon colour
# For each: the file's bytes and bytes a page, the time poppler takes to
# draw it at 100 dpi (pages 1 to 10 of 100pages; the best of five runs),
# and for the one-page files the ink overlap (escpview_pngdiff --overlap,
# "black": pixels at least half dark) of the page drawn back at 360 dpi by
# Ghostscript and by mutool against the PNG page.
# With a second build (of an older tree), the same for it beside.
#   bench/pdf_size.sh [BUILD [OLD_BUILD]]      (BUILD defaults to build)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-build}" && pwd)
OLD=${2:+$(cd "$2" && pwd)}
for tool in pdftoppm gs mutool; do
    command -v $tool > /dev/null || { echo "$tool is needed" >&2; exit 2; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

LC_ALL=C awk 'BEGIN {
    split("the of and to in is was for on that with as by at from this be are or an which have it not but all were when we there can more if out so what about up into some could them time these two may then do first any my now such like our over man me even most made after also did many before must through back years where much your way well down should because each just those people how too little state good very make world still own see men work long get here between both life being under never day same another know while", W, " ")
    srand(7)
    for (p = 0; p < 100; p++) {
        for (i = 0; i < 62; i++) {
            l = ""
            while (length(l) < 74) l = l W[int(rand() * length(W)) + 1] " "
            print substr(l, 1, 80)
        }
        printf "\f"
    }
}' > "$tmp/100pages.txt"
head -62 "$tmp/100pages.txt" > "$tmp/page.txt"
cp "$here/examples/letter.txt" "$tmp/letter.txt"
cp "$here/tests/escpview/graphics_densities.prn" "$tmp/graphics.prn"
LC_ALL=C awk 'BEGIN {
    line = "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs. "
    printf "\033@"
    for (i = 0; i < 60; i++) printf "\033r%c%s\r\n", i % 7, substr(line, 1, 80)
    printf "\f"
}' > "$tmp/colour.prn"

# make BUILD NAME EXT: NAME.EXT of BUILD's programs in $tmp/out.
make_page() {
    case $2 in
    letter | page | 100pages)
        (cd "$tmp/out" && "$1/vls80" --batch --fonts="$here/fonts" --lpt1=/dev/null \
            --preview="$2.$3" "$tmp/$2.txt" < /dev/null > /dev/null 2>&1)
        ;;
    *) "$1/src/escpview/escpview" "$tmp/$2.prn" -o "$tmp/out/$2.$3" ;;
    esac
}

# The best of five runs of a command [ms].
best_ms() {
    best=
    for i in 1 2 3 4 5; do
        start=$(date +%s%N)
        "$@" > /dev/null 2>&1
        ms=$(( ($(date +%s%N) - start) / 1000000 ))
        [ -z "$best" ] || [ "$ms" -lt "$best" ] && best=$ms
    done
    echo "$best"
}

measure() {
    build=$1 label=$2
    rm -rf "$tmp/out"
    mkdir "$tmp/out"
    printf '%-9s %-8s %10s %9s %8s %9s %9s\n' "$label" file bytes "B/page" "pdftoppm" "gs black" "mu black"
    for name in letter page 100pages graphics colour; do
        make_page "$build" $name pdf
        pdf=$tmp/out/$name.pdf
        pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
        bytes=$(wc -c < "$pdf")
        last=$(( pages < 10 ? pages : 10 ))
        ms=$(best_ms pdftoppm -r 100 -f 1 -l $last "$pdf" "$tmp/out/pp")
        gsb=- mub=-
        if [ "$pages" -eq 1 ]; then
            make_page "$build" $name png
            gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r360 \
                -sOutputFile="$tmp/out/gs.png" "$pdf"
            mutool draw -q -r 360 -o "$tmp/out/mu.png" "$pdf" 2> /dev/null
            gsb=$("$BUILD/src/escpview/escpview_pngdiff" --overlap "$tmp/out/$name.png" \
                "$tmp/out/gs.png" | awk '{ print $4 }')
            mub=$("$BUILD/src/escpview/escpview_pngdiff" --overlap "$tmp/out/$name.png" \
                "$tmp/out/mu.png" | awk '{ print $4 }')
        fi
        printf '%-9s %-8s %10d %9d %6d ms %9s %9s\n' "" $name "$bytes" $((bytes / pages)) \
            "$ms" "$gsb" "$mub"
    done
}

measure "$BUILD" now
[ -z "$OLD" ] || measure "$OLD" before
