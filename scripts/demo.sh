#!/bin/sh
# Prints the sample letter with the shipped fonts and says where it went.
set -e
BUILD=${1:-build}
mkdir -p out
"$BUILD/vls80" --batch --lpt1=out/letter.prn examples/letter.txt
echo
echo "Printer stream written to out/letter.prn"
