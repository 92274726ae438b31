#!/bin/sh
# Graphics-mode goldens of the formatter examples. Every examples/*.txt that
# begins with ".EN" is printed by vls80 in graphics mode (default quality,
# the shipped fonts); its printer stream must match the SHA-256 sum kept in
# streams.sha256, and the page image that escpview makes of one example
# (IMAGED, one dot per pixel) must match IMAGED.png pixel for pixel.
#   examples_test.sh check|update VLS80 ESCPVIEW PNG_SAME SOURCE_DIR
# "update" writes the goldens anew instead of comparing (see update.sh).
set -eu
[ $# -eq 5 ] || { echo "usage: $0 check|update VLS80 ESCPVIEW PNG_SAME SOURCE_DIR" >&2; exit 2; }
mode=$1 vls80=$2 escpview=$3 pngdiff=$4 source=$5
golden=$source/tests/golden
imaged=titles
export LC_ALL=C
unset VLS80_LPT1 VLS80_LPT2 VLS80_LPT3 VLS80_FONTS VLS80_DOS_VERSION

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

: >"$work/streams.sha256"
for example in "$source"/examples/*.txt; do
    name=$(basename "$example" .txt)
    # The other examples must print to their end without an error message,
    # in both modes; their streams are not kept.
    if [ "$(head -c 3 "$example")" != ".EN" ]; then
        for switch in "" /D; do
            (cd "$work" && "$vls80" --batch --fonts="$source/fonts" --lpt1=/dev/null \
                "$example" $switch </dev/null >console 2>&1) ||
                fail "$name $switch: vls80 ended with status $?: $(cat "$work/console")"
            ! grep -q ERROR "$work/console" || fail "$name $switch: $(cat "$work/console")"
        done
        continue
    fi
    mkdir "$work/$name"
    cp "$example" "$work/$name/IN.TXT"
    # The start-up key and any page prompt read the empty standard input.
    (cd "$work/$name" &&
        "$vls80" --batch --fonts="$source/fonts" --lpt1=OUT.PRN IN.TXT </dev/null >console 2>&1) ||
        fail "$name: vls80 ended with status $?: $(cat "$work/$name/console")"
    ! grep -q ERROR "$work/$name/console" || fail "$name: $(cat "$work/$name/console")"
    sum=$(sha256sum <"$work/$name/OUT.PRN" | cut -d' ' -f1)
    echo "$sum  $name.prn" >>"$work/streams.sha256"
done
[ -s "$work/streams.sha256" ] || fail "no formatter examples in $source/examples"
"$escpview" --dot-grid "$work/$imaged/OUT.PRN" -o "$work/$imaged.png" ||
    fail "escpview could not print $imaged"

if [ "$mode" = update ]; then
    cp "$work/streams.sha256" "$golden/streams.sha256"
    cp "$work/$imaged.png" "$golden/$imaged.png"
    echo "wrote $golden/streams.sha256 and $golden/$imaged.png"
    exit 0
fi
[ "$mode" = check ] || fail "unknown mode $mode"

diff -u "$golden/streams.sha256" "$work/streams.sha256" >&2 ||
    fail "printer streams differ from streams.sha256 (tests/golden/update.sh writes them anew)"
"$pngdiff" "$golden/$imaged.png" "$work/$imaged.png" >&2 ||
    fail "the page image of $imaged differs from $imaged.png"
echo "ok: $(wc -l <"$work/streams.sha256") streams and the page image of $imaged"
