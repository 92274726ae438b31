#!/bin/sh
# `cmake --install` of a build tree into a scratch root: the programs, the
# fonts and their licences, the manual pages, the CUPS filter (pointing at
# the installed vls80, not at the build tree) and the PPD.
#   install_test.sh BUILDDIR PREFIX BINDIR DATADIR MANDIR PROGRAM...
BUILD=$1
prefix=$2
bindir=$3
datadir=$4
mandir=$5
shift 5
PROGRAMS=$*
SRC=$(dirname "$0")/../..
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
DESTDIR=$tmp cmake --install "$BUILD" > "$tmp/log" 2>&1 || { cat "$tmp/log"; exit 1; }
root=$tmp$prefix

need() {  # TEST PATH
    if ! test "$1" "$root/$2"; then
        echo "missing: $2"
        fail=1
    fi
}
for program in $PROGRAMS; do need -x "$bindir/$program"; done
for page in man1/vls80.1 man1/escpview.1 man1/vlsfont.1 man7/vls80.7; do need -f "$mandir/$page"; done
need -f "$datadir/ppd/vls80/vls80.ppd"

# Every font (of each code page set) and licence of the source tree,
# unchanged; nothing else.
for f in "$SRC"/fonts/FONT* "$SRC"/fonts/cp*/FONT* "$SRC"/fonts/LICENSE*; do
    [ -f "$f" ] || continue
    case $(basename "$f") in FONT*[!0-9]*) continue ;; esac
    name=${f#"$SRC"/fonts/}
    if ! cmp -s "$f" "$root/$datadir/vls80/$name"; then
        echo "not installed as it is: fonts/$name"
        fail=1
    fi
done

for f in $(cd "$root/$datadir/vls80" && find . ! -name . | sed 's|^\./||'); do
    case $f in
        FONT[0-9] | FONT[0-9][0-9] | LICENSE*) ;;
        cp850 | cp852 | cp857 | cp866 | cp737) ;;
        cp*/FONT[0-9] | cp*/FONT[0-9][0-9]) ;;
        *) echo "installed but not a font or licence: $datadir/vls80/$f"; fail=1 ;;
    esac
done

# The installed filter runs the installed program: with no vls80 there (the
# scratch root is not the prefix) and none on PATH, it names the one it
# looked for, and it never falls back on the build tree's.
for name in vls80-cups vls80-gs; do need -x "lib/cups/filter/$name"; done
if [ ! -e "$prefix/$bindir/vls80" ]; then
    env -u VLS80 PATH=/nonexistent "$root/lib/cups/filter/vls80-cups" 1 user title 1 "" \
        "$SRC/examples/letter.txt" > "$tmp/filter.out" 2> "$tmp/filter.err"
    status=$?
    if [ "$status" = 0 ] || [ -s "$tmp/filter.out" ] ||
        ! grep -q -F "ERROR: vls80 not found (not at $prefix/$bindir/vls80, nor on PATH)" \
            "$tmp/filter.err"; then
        echo "the installed filter does not run $prefix/$bindir/vls80 (status $status):"
        cat "$tmp/filter.err"
        fail=1
    fi
fi
# The installed vls80 finds the installed fonts from any directory.
mkdir "$tmp/work"
cp "$SRC/examples/letter.txt" "$tmp/work/"
(cd "$tmp/work" && "$root/$bindir/vls80" --batch letter.txt < /dev/null > console.txt 2>&1) || {
    echo "the installed vls80 failed:"
    cat "$tmp/work/console.txt"
    fail=1
}
[ -s "$tmp/work/lpt1.prn" ] || { echo "the installed vls80 printed nothing"; fail=1; }
exit $fail
