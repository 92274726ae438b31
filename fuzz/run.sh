#!/bin/sh
# Runs each fuzz target for a set time: fuzz/run.sh BUILD SECONDS [TARGET...]
# BUILD is a build folder configured with clang, -DVLS_FUZZ=ON and the
# sanitizers (`make fuzz` sets one up). Each target's corpus grows in
# BUILD/corpus/<target>; it starts from the kept corpus fuzz/corpus/<target>,
# fuzz/seeds/<target>, the kept regressions, the examples, the test fixtures
# and the fonts, with the words of fuzz/dict/<target>.dict. The kept corpus
# is left alone unless FUZZ_MERGE=1 (`make fuzz-merge`): then, after a run
# without faults, it is made anew from itself and the new finds, kept
# minimal (only inputs that add coverage); commit it so the next run starts
# there. Inputs that crash land in BUILD/artifacts/<target>/; copy each one,
# once fixed, into fuzz/regressions/<target>/. FUZZ_JOBS (default 4)
# parallel processes; FUZZ_KEEP_GOING=1 goes on fuzzing after a crash (the
# run still fails).
set -eu
build=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${FUZZ_JOBS:-4}
[ $# -gt 0 ] || set -- $(cd "$build/fuzz" && ls fuzz_* | sed -n 's/^fuzz_\([a-z]*\)$/\1/p' | grep -v '^replay$')

add() { # add FILE TARGET [PREFIX]: one seed, named by its checksum
  [ -f "$1" ] || return 0
  tmp="$build/corpus/$2/.seed"
  { [ $# -gt 2 ] && printf "$3"; cat "$1"; } > "$tmp"
  mv "$tmp" "$build/corpus/$2/seed-$(cksum < "$tmp" | tr ' ' '-')"
}

texts() { # the texts among the examples and the test fixtures
  find "$root/examples" "$root/tests" "$root/src" -type f \( -name '*.txt' -o -name '*.in' \) 2>/dev/null
}

status=0
for t in "$@"; do
  bin="$build/fuzz/fuzz_$t"
  [ -x "$bin" ] || { echo "no fuzzer $bin" >&2; status=1; continue; }
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  for f in "$root/fuzz/corpus/$t"/* "$root/fuzz/seeds/$t"/* "$root/fuzz/regressions/$t"/*; do add "$f" "$t"; done
  case $t in
    program) for f in $(texts); do add "$f" program '\000'; add "$f" program '\001'; add "$f" program '\026'; done ;;
    formatter) for f in $(texts); do add "$f" formatter; done ;;
    encoding)
      for f in "$root/tests/encoding"/*; do
        add "$f" encoding '\000\006'; add "$f" encoding '\001\001'; add "$f" encoding '\003\014'
      done ;;
    font)
      "$build/fuzz/fuzz_make_seeds" "$build/corpus/font"
      for f in "$root/fonts"/FONT*; do add "$f" font; done ;;
    printer)
      for f in "$root/tests/escpview"/*.prn; do add "$f" printer '\000'; done
      for f in $(texts | head -n 20); do
        for sw in "" /D /F /L; do
          (cd "$build" && ./vls80 --batch --lpt1=corpus/printer/.prn "$f" $sw > /dev/null 2>&1) &&
            add "$build/corpus/printer/.prn" printer '\000'
        done
      done
      rm -f "$build/corpus/printer/.prn" ;;
    bdf)
      for f in "$root/fonts"/FONT*; do
        [ -x "$build/tools/vlsfont" ] && "$build/tools/vlsfont" export "$f" -o "$build/corpus/bdf/$(basename "$f").bdf" > /dev/null 2>&1
      done ;;
  esac
  # Longest inputs: a font file and a little; a printer stream of a few
  # lines of graphics; texts of some dozen lines (the formatter reaches a
  # page break with .PL); a BDF font of a few dozen glyphs.
  case $t in
    font) max_len=14100 ;;
    printer) max_len=8192 ;;
    bdf) max_len=8192 ;;
    encoding) max_len=2048 ;;
    *) max_len=3072 ;;
  esac
  dict=""
  [ -f "$root/fuzz/dict/$t.dict" ] && dict="-dict=$root/fuzz/dict/$t.dict"
  echo "== fuzz $t for ${seconds}s (${jobs} processes)"
  log="$build/artifacts/$t.log"
  set +e
  keep=""
  [ "${FUZZ_KEEP_GOING:-0}" = 1 ] && keep="-ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1"
  if [ "$jobs" -gt 1 ]; then
    "$bin" -fork="$jobs" $keep $dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
      -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" > "$log" 2>&1
  else
    "$bin" $dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
      -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" > "$log" 2>&1
  fi
  rc=$?
  set -e
  grep -E '^#[0-9]+' "$log" | tail -n 1
  if [ $rc -ne 0 ] || [ -n "$(ls "$build/artifacts/$t")" ]; then
    echo "fuzz $t FAILED (status $rc); see $log and $build/artifacts/$t/" >&2
    grep -E 'ERROR|invariant|SUMMARY|Test unit written' "$log" | head -n 20 >&2
    status=1
  elif [ "${FUZZ_MERGE:-0}" = 1 ]; then
    # The kept corpus anew: a minimal set covering all that the old one and
    # this run's finds cover.
    kept="$root/fuzz/corpus/$t"
    fresh="$build/corpus/.merge-$t"
    rm -rf "$fresh" && mkdir -p "$fresh" "$kept"
    if "$bin" -merge=1 -timeout=10 -rss_limit_mb=2048 -max_len=$max_len "$fresh" "$kept" "$build/corpus/$t" \
        > "$build/artifacts/$t.merge.log" 2>&1; then
      rm -rf "$kept" && mv "$fresh" "$kept"
      echo "   kept corpus: $(ls "$kept" | wc -l) inputs in fuzz/corpus/$t"
    else
      echo "   merge of fuzz/corpus/$t failed; see $build/artifacts/$t.merge.log" >&2
      rm -rf "$fresh"
    fi
  fi
done
exit $status
