#!/bin/sh
# Prints the sample letter with the shipped fonts and says where it went.
set -e
BUILD=${1:-build}
mkdir -p out
"$BUILD/vls80" --batch --lpt1=out/letter.prn --preview=out/letter.pdf examples/letter.txt
"$BUILD/src/escpview/escpview" --top 6 out/letter.prn -o out/letter.png
echo
echo "Printer stream for the sample letter written to out/letter.prn ($(wc -c < out/letter.prn) bytes)."
echo "Send it to a printer with, for example:  cat out/letter.prn > /dev/usb/lp0"
echo "What a printer would make of it (the virtual printer):"
echo "  out/letter.pdf"
for f in out/letter.png out/letter-*.png; do [ -f "$f" ] && echo "  $f"; done
true
