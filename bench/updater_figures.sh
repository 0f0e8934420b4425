#!/usr/bin/env bash
# Figures of the updater's window beside a bare SDL2 window of the same size,
# in one run on an Xvfb of its own:
#  - exec to first frame on screen (median of N runs, alternating), seen from
#    outside by first_frame_watch for both programs;
#  - CPU over 10 s and resident memory idle in ConnectDevice (no device), and
#    while the wheel turns (the demonstration, slow-poll fault: a download of
#    several minutes), the whole process and its UI thread apart.
# Usage: bench/updater_figures.sh [build-dir] [runs]
set -euo pipefail
build=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build"}
runs=${2:-15}
updater="$build/app/mq4duo-updater"
demo="$build/app/demo/mq4duo-updater-demo"
bare="$build/bench/bare_sdl_window"
watch="$build/bench/first_frame_watch"
for program in "$updater" "$demo" "$bare" "$watch"; do
  [[ -x $program ]] || { echo "missing $program" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

ours=()
theirs=()
for ((i = 0; i < runs; ++i)); do
  # The bare program stays up (--idle) until it has been seen.
  ours+=("$("$watch" "MQ4DUO Updater" 3 3 f2f2f2 "$updater" 2>/dev/null | tail -1)")
  theirs+=("$("$watch" "Bare SDL" 3 3 2850a0 "$bare" --idle 5 | tail -1)")
done
o=$(printf '%s\n' "${ours[@]}" | median)
t=$(printf '%s\n' "${theirs[@]}" | median)
echo "exec to first frame, median of $runs: updater ${o} ms, bare SDL2 ${t} ms, ratio $(awk -v a="$o" -v b="$t" 'BEGIN { printf "%.2f", a / b }')"

# Nanoseconds on a CPU, from /proc: one thread, or all threads of a process.
thread_ns() { cut -d' ' -f1 "/proc/$1/task/$1/schedstat"; }
process_ns() { local sum=0 t; for t in /proc/"$1"/task/*/schedstat; do sum=$((sum + $(cut -d' ' -f1 "$t"))); done; echo "$sum"; }
figures() {
  local name=$1 pid=$2
  sleep 2
  local main_before all_before main_after all_after rss
  main_before=$(thread_ns "$pid")
  all_before=$(process_ns "$pid")
  sleep 10
  main_after=$(thread_ns "$pid")
  all_after=$(process_ns "$pid")
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  awk -v n="$name" -v m=$((main_after - main_before)) -v a=$((all_after - all_before)) -v rss="$rss" \
    'BEGIN { printf "%s: CPU over 10 s: UI thread %.2f %%, process %.2f %%; resident %.1f MB\n", n, m / 1e8, a / 1e8, rss / 1024 }'
}
"$updater" 2>/dev/null >/dev/null &
pid=$!
figures "updater idle in ConnectDevice" "$pid"
kill "$pid"; wait "$pid" 2>/dev/null || true

"$bare" --idle 14 >/dev/null &
pid=$!
figures "bare SDL2 (40 ms polling)" "$pid"
wait "$pid" 2>/dev/null || true

# The wheel turns while the download runs; slow-poll makes it last.
"$demo" --fault slow-poll --instance "figures-$$" </dev/null >/tmp/updater-figures-demo.$$ 2>&1 &
pid=$!
until grep -q "state UpdateAvailable" /tmp/updater-figures-demo.$$; do sleep 0.1; done
window=$(xdotool search --name '^MQ4DUO Updater \(virtual device\)$' | head -1)
xdotool mousemove --window "$window" 546 296 click 1
until grep -q "state Updating" /tmp/updater-figures-demo.$$; do sleep 0.1; done
figures "demonstration, wheel turning" "$pid"
kill "$pid"; rm -f /tmp/updater-figures-demo.$$
