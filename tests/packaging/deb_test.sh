#!/bin/sh
# Builds the Debian package, installs it with apt-get as a user would, prints
# an example with the installed program from a scratch directory (so the
# fonts must come from the installed data directory), and removes the
# package again. Needs root; changes the system while it runs.
#   deb_test.sh
cd "$(dirname "$0")/../.."
[ "$(id -u)" = 0 ] || { echo "deb_test.sh: needs root, skipped"; exit 77; }
set -e
sh packaging/make-deb.sh build-deb
deb=$(ls "$PWD"/build-deb/vls80_*.deb)
tmp=$(mktemp -d)
cleanup() {
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vls80 > /dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap cleanup EXIT
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Depends):'
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log"; exit 1; }

fail=0
for f in /usr/bin/vls80 /usr/bin/escpview /usr/bin/vlsfont /usr/share/vls80/FONT1 \
    /usr/share/vls80/FONT31 /usr/lib/cups/filter/vls80-cups /usr/lib/cups/filter/vls80-gs \
    /usr/share/ppd/vls80/vls80.ppd; do
    [ -e "$f" ] || { echo "not installed: $f"; fail=1; }
done
# The manual pages are looked for in the package, since a system may be set
# up to leave them out.
dpkg-deb -c "$deb" > "$tmp/contents"
for f in man1/vls80.1 man1/escpview.1 man1/vlsfont.1 man7/vls80.7; do
    grep -q "/usr/share/man/$f\$" "$tmp/contents" || { echo "not packed: $f"; fail=1; }
done

cp examples/letter.txt "$tmp/"
cd "$tmp"
if ! vls80 --help > help.txt 2>&1 < /dev/null || [ ! -s help.txt ]; then
    echo "vls80 has no command line yet: printing not tried"
elif grep -q -- '--preview' help.txt; then
    vls80 --batch --preview=out.pdf letter.txt < /dev/null || { echo "vls80 failed"; fail=1; }
    head -c 5 out.pdf | grep -q '%PDF-' || { echo "no PDF preview written"; fail=1; }
    echo "printed letter.txt to $(wc -c < out.pdf) bytes of PDF"
else
    vls80 --batch --lpt1=out.prn letter.txt < /dev/null || { echo "vls80 failed"; fail=1; }
    [ -s out.prn ] || { echo "nothing printed"; fail=1; }
    escpview out.prn -o out.pdf || { echo "escpview failed"; fail=1; }
    head -c 5 out.pdf | grep -q '%PDF-' || { echo "no PDF written"; fail=1; }
    echo "printed letter.txt to $(wc -c < out.prn) bytes of printer stream"
fi
# The installed CUPS filter runs the installed program.
/usr/lib/cups/filter/vls80-cups 1 user letter 1 "" letter.txt > filter.prn 2> filter.log ||
    { cat filter.log; fail=1; }
vls80 --batch --lpt1=- --eject --encoding=auto --literal -- letter.txt LPT1 /Q < /dev/null > direct.prn 2> /dev/null
cmp -s filter.prn direct.prn || { echo "the installed filter prints differently"; fail=1; }
# Its second name prints a PDF (the preview, when there is one) through
# Ghostscript.
if [ -s out.pdf ] && command -v gs > /dev/null; then
    PPD=/usr/share/ppd/vls80/vls80.ppd /usr/lib/cups/filter/vls80-gs 1 user letter 1 "" out.pdf \
        > document.prn 2> document.log || { cat document.log; fail=1; }
    [ "$(tail -c 3 document.prn | od -An -c | tr -d ' ')" = '\f033@' ] ||
        { echo "the installed vls80-gs printed no page"; fail=1; }
fi
cd - > /dev/null

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vls80 > /dev/null
[ ! -e /usr/bin/vls80 ] || { echo "vls80 still there after removal"; fail=1; }
[ "$fail" = 0 ] && echo "deb_test: the package built, installed, printed and was removed"
exit $fail
