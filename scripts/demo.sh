#!/bin/sh
# Prints the sample letter with the shipped fonts and says where it went.
# Until the font library is shipped, a small fixture font stands in.
set -e
BUILD=${1:-build}
mkdir -p out
FONTS=""
if [ ! -f fonts/FONT1 ]; then
  mkdir -p "$BUILD/demo-fonts"
  "$BUILD/tests/vls_write_test_font" "$BUILD/demo-fonts/FONT1"
  FONTS="--fonts=$BUILD/demo-fonts"
  echo "(no fonts/FONT1 shipped yet: using a block-letter fixture font)"
fi
"$BUILD/vls80" --batch $FONTS --lpt1=out/letter.prn examples/letter.txt
echo
echo "Printer stream for the sample letter written to out/letter.prn ($(wc -c < out/letter.prn) bytes)."
echo "Send it to a printer with, for example:  cat out/letter.prn > /dev/usb/lp0"
VIEW="$BUILD/src/printer/escpview"
if [ -x "$VIEW" ]; then
  "$VIEW" out/letter.prn -o out/letter.png
  echo "The page as the virtual printer prints it: out/letter.png"
fi
