#!/bin/sh
# Runs two vls80 programs on the same documents and compares their printer
# bytes, console bytes and exit statuses: the examples, the golden inputs
# and generated documents, in every quality and mode.
#   tests/streams/compare.sh OLD_VLS80 NEW_VLS80 [COUNT [SEED]]
# Both read the fonts of VLS_FONTS (default: the tree's fonts/).
set -eu
old=$(realpath "$1"); new=$(realpath "$2"); count=${3:-300}; seed=${4:-1}
fonts=$(realpath "${VLS_FONTS:-$(dirname "$0")/../../fonts}")
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/docs"
cp "$here"/examples/*.txt "$here"/tests/golden/*.in "$here"/tests/encoding/*.txt "$work/docs/"
python3 "$here/tests/streams/gen.py" "$work/docs" "$count" "$seed"

run() {  # program, document, switches..., into folder $out
    prog=$1; doc=$2; shift 2
    (cd "$out" && "$prog" --batch --fonts="$fonts" --lpt1=p.prn "$@" "$doc" > o.txt 2> e.txt \
        < /dev/null; echo $? > rc.txt) || true
    cat "$out/rc.txt" "$out/o.txt" "$out/e.txt" "$out/p.prn" 2>/dev/null | cksum
    cat "$out/rc.txt" >> "$work/statuses"
    rm -f "$out/p.prn"
}

out="$work/run"; mkdir "$out"
runs=0; diffs=0
for doc in "$work"/docs/*; do
    for sw in "" /D /F /Q /L /O /F/O /L/O /D/O "--eject" "--eject /D" "--eject /F"; do
        # shellcheck disable=SC2086
        a=$(run "$old" "$doc" $sw); b=$(run "$new" "$doc" $sw)
        runs=$((runs + 1))
        if [ "$a" != "$b" ]; then
            diffs=$((diffs + 1))
            echo "differs: $(basename "$doc") $sw"
        fi
    done
done
echo "$runs runs, $diffs differ; exit statuses (count status):" $(sort "$work/statuses" | uniq -c)
[ "$diffs" -eq 0 ]
