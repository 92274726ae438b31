#!/bin/sh
# Graphics-mode goldens: every tests/golden/NAME.in is printed by vls80 in
# graphics mode (default quality, the shipped fonts) and its printer stream,
# listed one pass a line by vls_pass_listing, must match NAME.passes; the page
# image that escpview makes of one of them (IMAGED, one dot per pixel) must
# match IMAGED.png pixel for pixel. Every formatter example (an examples/*.txt
# that begins with ".EN") must be one of them; the other examples must print
# to their end without an error message, in both modes.
#   graphics_test.sh check|update VLS80 ESCPVIEW PNGDIFF PASS_LISTING SOURCE_DIR
# "update" writes the goldens anew instead of comparing (see update.sh).
set -eu
[ $# -eq 6 ] ||
    { echo "usage: $0 check|update VLS80 ESCPVIEW PNGDIFF PASS_LISTING SOURCE_DIR" >&2; exit 2; }
mode=$1 vls80=$2 escpview=$3 pngdiff=$4 listing=$5 source=$6
golden=$source/tests/golden
imaged=titles
export LC_ALL=C
unset VLS80_LPT1 VLS80_LPT2 VLS80_LPT3 VLS80_FONTS VLS80_DOS_VERSION

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

for example in "$source"/examples/*.txt; do
    name=$(basename "$example" .txt)
    if [ "$(head -c 3 "$example")" = ".EN" ]; then
        [ -e "$golden/$name.in" ] || fail "examples/$name.txt has no tests/golden/$name.in"
        continue
    fi
    for switch in "" /D; do
        (cd "$work" && "$vls80" --batch --fonts="$source/fonts" --lpt1=/dev/null \
            "$example" $switch </dev/null >console 2>&1) ||
            fail "$name $switch: vls80 ended with status $?: $(cat "$work/console")"
        ! grep -q ERROR "$work/console" || fail "$name $switch: $(cat "$work/console")"
    done
done

count=0
for input in "$golden"/*.in; do
    name=$(basename "$input" .in)
    mkdir "$work/$name"
    cp "$input" "$work/$name/IN.TXT"
    # The start-up key and any page prompt read the empty standard input.
    if ! (cd "$work/$name" &&
        "$vls80" --batch --fonts="$source/fonts" --lpt1=OUT.PRN IN.TXT </dev/null >console 2>&1); then
        fail "$name: vls80 ended with status $?: $(cat "$work/$name/console")"
        continue
    fi
    ! grep -q ERROR "$work/$name/console" || fail "$name: $(cat "$work/$name/console")"
    "$listing" "$work/$name/OUT.PRN" >"$work/$name.passes"
    count=$((count + 1))
    if [ "$mode" = update ]; then
        cp "$work/$name.passes" "$golden/$name.passes"
    elif ! diff -u "$golden/$name.passes" "$work/$name.passes" >&2; then
        fail "the passes of $name differ from $name.passes (tests/golden/update.sh writes them anew)"
    fi
done
"$escpview" --dot-grid "$work/$imaged/OUT.PRN" -o "$work/$imaged.png" ||
    fail "escpview could not print $imaged"

if [ "$mode" = update ]; then
    cp "$work/$imaged.png" "$golden/$imaged.png"
    exit $failed
fi
[ "$mode" = check ] || { echo "unknown mode $mode" >&2; exit 2; }
"$pngdiff" "$golden/$imaged.png" "$work/$imaged.png" ||
    fail "the page image of $imaged differs from $imaged.png"
[ $failed = 0 ] && echo "ok: the passes of $count documents and the page image of $imaged"
exit $failed
