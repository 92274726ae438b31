#!/bin/sh
# The CUPS filter's own cost per text job: the filter run as CUPS runs it
# (job user title copies options file, with the queue's PPD and the job's
# charset) against vls80 run directly with the same arguments, each RUNS
# times on examples/letter.txt. The difference is what the filter adds.
#
#   bench/filter_cost.sh [BUILD_DIR [OTHER_FILTER]]
#   OTHER_FILTER  another filter program to measure beside the build's
#   RUNS          runs of each (default 200)
set -eu
BUILD=${1:-build}
OTHER=${2:-}
RUNS=${RUNS:-200}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
case $BUILD in /*) ;; *) BUILD=$(pwd)/$BUILD ;; esac
VLS80=$BUILD/vls80
FILTER=$BUILD/packaging/vls80-cups
for p in "$VLS80" "$FILTER"; do
    [ -x "$p" ] || { echo "filter_cost.sh: no $p: build first (make build)" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$ROOT/examples/letter.txt" "$WORK/job.txt"
export PPD="$ROOT/packaging/vls80.ppd" CONTENT_TYPE='text/plain;charset=utf-8' TMPDIR="$WORK"
export VLS80

# NAME COMMAND...: milliseconds per run.
measure() {
    name=$1
    shift
    start=$(date +%s%N)
    i=0
    while [ $i -lt "$RUNS" ]; do
        "$@" > /dev/null 2>&1 < /dev/null || { echo "filter_cost.sh: $name failed" >&2; exit 1; }
        i=$((i + 1))
    done
    end=$(date +%s%N)
    awk -v n="$name" -v t="$((end - start))" -v r="$RUNS" 'BEGIN { printf "%-28s %7.2f ms per job\n", n, t / r / 1e6 }'
}
measure "vls80 directly" "$VLS80" --batch --lpt1=- --eject --encoding=utf-8 -- "$WORK/job.txt" LPT1 /Q
measure "vls80-cups (this build)" "$FILTER" 1 user title 1 "" "$WORK/job.txt"
[ -z "$OTHER" ] || measure "$(basename "$OTHER")" "$OTHER" 1 user title 1 "" "$WORK/job.txt"
