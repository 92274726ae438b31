#!/bin/sh
# The text layer of vls80's PDF preview, read back with pdftotext. For every
# example the text of a graphics-mode preview, in each quality and with the
# margin skip, must be the text of the direct-mode preview (which the
# virtual printer takes from the printer's own characters); the printer
# bytes must be the same with and without the preview; a two-page document
# has each page's text on its own page; a table, tabs and runs of blanks
# come back as laid out; code page 437 comes out as Unicode.
#   text_layer_test.sh VLS80 SOURCE_DIR
set -eu
[ $# -eq 2 ] || { echo "usage: $0 VLS80 SOURCE_DIR" >&2; exit 2; }
vls80=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source=$(cd "$2" && pwd)
export LC_ALL=C.UTF-8
unset VLS80_LPT1 VLS80_LPT2 VLS80_LPT3 VLS80_FONTS VLS80_DOS_VERSION

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# preview IN OUT.pdf SWITCH...: prints IN to OUT.prn with a preview.
preview() {
    in=$1 out=$2
    shift 2
    (cd "$work" && "$vls80" --batch --fonts="$source/fonts" --lpt1="$out.prn" \
        --preview="$out.pdf" "$in" "$@" </dev/null >console 2>&1) ||
        fail "$(basename "$in") $*: vls80 ended with status $?: $(cat "$work/console")"
}
# The text of a PDF (pages FIRST to LAST, default all) with every run of
# white space, form feeds included, made one blank.
words() {
    pdftotext ${2:+-f $2 -l $2} "$1" - | tr -s ' \t\n\f' '    ' | sed 's/^ //; s/ $//'
}

for example in "$source"/examples/*.txt; do
    name=$(basename "$example" .txt)
    preview "$example" "$name-d" /D
    want=$(words "$work/$name-d.pdf")
    [ -n "$want" ] || fail "$name /D: the preview holds no text"
    for switches in "" /F /Q /L /O "/L /O"; do
        # shellcheck disable=SC2086 # the switches are separate words
        preview "$example" "$name-g" $switches
        got=$(words "$work/$name-g.pdf")
        [ "$got" = "$want" ] || {
            printf '%s\n' "$want" >"$work/want"
            printf '%s\n' "$got" >"$work/got"
            diff "$work/want" "$work/got" >&2 || true
            fail "$name $switches: the text differs from that of the direct-mode preview"
        }
        (cd "$work" && "$vls80" --batch --fonts="$source/fonts" --lpt1=plain.prn \
            "$example" $switches </dev/null >/dev/null 2>&1) || fail "$name $switches: no stream"
        cmp -s "$work/plain.prn" "$work/$name-g.prn" ||
            fail "$name $switches: the printer bytes change with the preview"
    done
done

# Lines of proportional letters, of raised and lowered ones, read as typed
# (the comparison above alone would miss a fault both modes share).
preview "$source/examples/commands.txt" commands
text=$(words "$work/commands.pdf")
for want in 'Proportional (\P): each letter takes its own width, as in a book.' \
    'Raised and lowered: E = mc2, H2O, xn+1, and \N is the normal line.'; do
    case $text in *"$want"*) ;; *) fail "commands: '$want' is not in the text: $text" ;; esac
done

# Each page's text on its own page, headers, footers and page numbers included.
preview "$source/examples/report.txt" report
page1=$(words "$work/report.pdf" 1)
page2=$(words "$work/report.pdf" 2)
for want in "Printing on the Office Network" "Page 1" "Quarterly Report" "one dot-matrix printer"; do
    case $page1 in *"$want"*) ;; *) fail "page 1 lacks '$want': $page1" ;; esac
done
for want in "Recommendations" "Page 2" "Velloset Users' Group"; do
    case $page2 in *"$want"*) ;; *) fail "page 2 lacks '$want': $page2" ;; esac
done
case $page1 in *Recommendations*) fail "page 1 holds page 2's text" ;; esac
case $page2 in *"Office Network"*) fail "page 2 holds page 1's text" ;; esac

# Where the words lie: the glyph cells of a graphics line lie a fixed
# distance below those of the printer's own characters (row 12 of the line,
# against the pins' top row), so every word must stand the same offset lower
# in the graphics-mode preview, on every page; a line marked where its paper
# feed did not take it breaks this. In fixed pitch the cells share their
# columns, so each line also starts at the same x (inside a justified line
# the two modes widen the room between words differently).
boxes() {
    pdftotext -bbox "$1" - 2>/dev/null |
        sed -n 's/.*<page .*/page/p; s/.*xMin="\([0-9.-]*\)" yMin="\([0-9.-]*\)".*>\(.*[^ ].*\)<\/word>/\1 \2 \3/p'
}
for name in letter report; do
    preview "$source/examples/$name.txt" "$name-g"
    boxes "$work/$name-d.pdf" >"$work/d.boxes"
    boxes "$work/$name-g.pdf" >"$work/g.boxes"
    paste -d' ' "$work/d.boxes" "$work/g.boxes" | awk -v name="$name" '
        $1 == "page" { next }
        $2 < 0.5 { next }  # a cell cut by the top of the sheet
        $3 != $6 { print name ": word " NR ": " $3 " against " $6; bad = 1; exit }
        {
            dx = $4 - $1; dy = $5 - $2
            if (!seen) { first = dy; seen = 1 }
            if ($2 == y) dx = 0  # not the first word of its line
            y = $2
            if (dx > 0.1 || dx < -0.1 || dy - first > 0.1 || dy - first < -0.1) {
                print name ": " $3 " is off by " dx ", " dy - first " pt"; bad = 1; exit
            }
        }
        END { exit bad }' >&2 || fail "$name: the graphics-mode text is not where its glyphs are"
done

# Laid out as printed: pdftotext -layout gives back a table, tabs, indents,
# runs of blanks and empty lines as they are in the text, in every mode;
# every box is inside the page and as high as the line's cell (1/9 inch),
# or as its part on the sheet.
expand "$source/tests/preview/columns.txt" | sed 's/ *$//' >"$work/columns.want"
for switches in /D "" /F /Q /L /O "/L /O"; do
    # shellcheck disable=SC2086
    preview "$source/tests/preview/columns.txt" columns $switches
    pdftotext -layout "$work/columns.pdf" - | tr -d '\f' | sed 's/ *$//' >"$work/columns.got"
    diff "$work/columns.want" "$work/columns.got" >&2 ||
        fail "columns $switches: pdftotext -layout does not give back the text"
    pdftotext -bbox "$work/columns.pdf" - 2>/dev/null |
        sed -n 's/.*yMin="\([0-9.-]*\)" xMax="[0-9.-]*" yMax="\([0-9.-]*\)".*/\1 \2/p' |
        awk '$1 < 0 || $2 - $1 > 8.01 || ($2 - $1 < 7.95 && $1 > 0.5) { print "box " $1 " to " $2; bad = 1 }
             END { exit bad }' >&2 || fail "columns $switches: a box off the page or not a cell high"
done

# Code page 437 letters and signs, in both modes.
printf 'Caf\202 \234 5, Stra\341e, \311\315\273 \253 end\r\n' >"$work/cp437.txt"
for switches in /D "" /L; do
    # shellcheck disable=SC2086
    preview cp437.txt cp437 $switches
    got=$(words "$work/cp437.pdf")
    [ "$got" = "Café £ 5, Straße, ╔═╗ ½ end" ] || fail "code page 437 $switches: $got"
done
echo "ok: the text layer of $(ls "$source"/examples/*.txt | wc -l) examples, two pages, code page 437"
