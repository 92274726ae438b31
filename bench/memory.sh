#!/bin/sh
# Memory and time of vls80 on a large generated input, fed through a pipe as
# /dev/stdin: prints, at every tenth of the input, the bytes read, the time
# taken and the resident set size, and at the end the peak. A script for
# measuring by hand, not a test (10 GB take minutes in direct mode and hours
# in graphics mode).
#
#   bench/memory.sh [PATH-TO-vls80]
#   SIZE   input bytes (default 10000000000)
#   MODE   graphics (default), direct, or formatter (".EN" first, graphics)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
vls80=${1:-$root/build/vls80}
size=${SIZE:-10000000000}
mode=${MODE:-graphics}
[ -x "$vls80" ] || { echo "no $vls80: build first (make build)" >&2; exit 1; }

line='The quick brown \Bfox\B jumps over the lazy dog, \Uagain\U and again 0123456789.'
switch=""
prefix=""
case $mode in
  direct) switch=/D ;;
  formatter) prefix='.EN\n' ;;
  graphics) ;;
  *) echo "MODE is graphics, direct or formatter" >&2; exit 1 ;;
esac

fifo=$(mktemp -u /tmp/vls80-memory-XXXXXX)
mkfifo "$fifo"
trap 'rm -f "$fifo"' EXIT
{ printf "$prefix"; yes "$line"; } | head -c "$size" > "$fifo" &
start=$(date +%s.%N)
"$vls80" --batch --lpt1=/dev/null /dev/stdin $switch < "$fifo" > /dev/null &
pid=$!

peak=0
next=1
printf '%14s %10s %10s\n' "bytes read" "seconds" "RSS KiB"
while kill -0 "$pid" 2> /dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2> /dev/null || echo 0)
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2> /dev/null || echo 0)
  [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
  read_bytes=$(awk '/^rchar:/ {print $2}' "/proc/$pid/io" 2> /dev/null || echo 0)
  if [ -n "$read_bytes" ] && [ "$read_bytes" -ge $((size * next / 10)) ] && [ $next -le 10 ]; then
    now=$(date +%s.%N)
    printf '%14s %10.1f %10s\n' "$read_bytes" "$(awk "BEGIN {print $now - $start}")" "$rss"
    next=$((next + 1))
  fi
  sleep 0.2
done
wait "$pid" && status=0 || status=$?
end=$(date +%s.%N)
printf 'mode %s, %s bytes, %.1f s, exit status %s, peak RSS %s KiB (%s MiB)\n' "$mode" "$size" \
  "$(awk "BEGIN {print $end - $start}")" "$status" "$peak" "$(awk "BEGIN {printf \"%.2f\", $peak / 1024}")"
