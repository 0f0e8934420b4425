#!/usr/bin/env bash
# Figures of the framework window against a bare SDL2 window of the same size,
# in one run on an Xvfb of its own:
#  - time from process start to the first presented frame (median of N runs,
#    the two programs alternating);
#  - CPU use over 10 s and resident memory of an idle window whose 40 ms
#    timer runs (the bare program polls every 40 ms instead).
# Usage: bench/window_figures.sh [build-dir] [runs]
set -euo pipefail
build=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build"}
runs=${2:-15}
probe="$build/tests/uia/programs/uia_window_probe"
bare="$build/bench/bare_sdl_window"
for program in "$probe" "$bare"; do
  [[ -x $program ]] || { echo "missing $program (build uia_window_probe and bare_sdl_window)" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

first_frame() { "$@" | awk '/^first-frame/ { print $2; exit }'; }

framework_times=()
bare_times=()
for ((i = 0; i < runs; ++i)); do
  framework_times+=("$(first_frame "$probe" --first-frame --instance "bench-$$-$i")")
  bare_times+=("$(first_frame "$bare")")
done
fw=$(printf '%s\n' "${framework_times[@]}" | median)
bw=$(printf '%s\n' "${bare_times[@]}" | median)
echo "first frame, median of $runs: framework ${fw} ms, bare SDL2 ${bw} ms, ratio $(awk -v a="$fw" -v b="$bw" 'BEGIN { printf "%.2f", a / b }')"

# Nanoseconds a process has spent on a CPU (all its threads), from /proc.
cpu_ns() { local sum=0 t; for t in /proc/"$1"/task/*/schedstat; do sum=$((sum + $(cut -d' ' -f1 "$t"))); done; echo "$sum"; }
idle_figures() {
  local name=$1; shift
  "$@" >/dev/null &
  local pid=$!
  sleep 1
  local before; before=$(cpu_ns "$pid")
  sleep 10
  local after; after=$(cpu_ns "$pid")
  local rss; rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v n="$name" -v t=$((after - before)) -v rss="$rss" \
    'BEGIN { printf "idle %s: CPU %.2f %% over 10 s, resident %.1f MB\n", n, 100 * t / 1e9 / 10, rss / 1024 }'
}
idle_figures "framework (40 ms timer)" "$probe" --instance "bench-idle-$$"
idle_figures "bare SDL2 (40 ms polling)" "$bare" --idle 13
