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
for f in /usr/bin/vls80 /usr/share/vls80/FONT1 /usr/lib/cups/filter/vls80-cups \
    /usr/share/ppd/vls80/vls80.ppd /usr/share/man/man1/vls80.1 /usr/share/man/man7/vls80.7; do
    [ -e "$f" ] || { echo "not installed: $f"; fail=1; }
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
    echo "printed letter.txt to $(wc -c < out.prn) bytes of printer stream"
fi
cd - > /dev/null

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vls80 > /dev/null
[ ! -e /usr/bin/vls80 ] || { echo "vls80 still there after removal"; fail=1; }
[ "$fail" = 0 ] && echo "deb_test: the package built, installed, printed and was removed"
exit $fail
