#!/usr/bin/env bash
# Clipboard and drag-and-drop figures on an X server of our own (Xvfb):
#  - 1 MB of text and a 10,000-path list: our copy read by `xclip -o`, and
#    `xclip -i` pasted by us, beside xclip to xclip on the same server;
#  - XdndPosition to XdndStatus at our window, at our widget library's
#    window with 100 widgets, and at a GTK 3 window.
# Usage: bench/clipboard_figures.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$here/build"}
probe=$build/tests/uia/programs/uia_dragdrop_probe
status=$build/bench/bench_xdnd_status
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")

python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
text, n = [], 0
while n < (1 << 20):
    line = "line %d \u00e4\u20ac\U0001F600\n" % n
    text.append(line); n += len(line.encode())
open(w + "/text", "w").write("".join(text))
open(w + "/paths", "w").write("".join("/home/user/Documents/project %d/r\u00e9sum\u00e9.txt\n" % i for i in range(10000)))
PY

SDL_VIDEODRIVER=x11 "$probe" --text "$work/text" --files "$work/paths" --out "$work/out" >"$work/probe.log" 2>&1 &
pids+=($!)
probe_pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$probe_pid" --name '^Drag Probe$' | head -1)

us() { echo $(( $(date +%s%N) / 1000 )); }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1000 }'; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
# Presses KEY in the probe and waits for the next line starting with WHAT.
press() {
  local before; before=$(grep -c "^$2" "$work/probe.log" || true)
  xdotool key --window "$window" "$1"
  until [ "$(grep -c "^$2" "$work/probe.log" || true)" -gt "$before" ]; do sleep 0.001; done
}
# The best of five runs of a command, in ms.
best_of() {
  local best=""
  for _ in 1 2 3 4 5; do
    local t0; t0=$(us); eval "$1" >/dev/null; local t1; t1=$(us)
    local t; t=$(elapsed "$t0" "$t1")
    if [ -z "$best" ] || smaller "$t" "$best"; then best=$t; fi
  done
  echo "$best"
}

figure() { printf '%-58s %8s ms\n' "$1" "$2"; }

press c copied-text
figure "1 MB text, ours -> xclip -o" "$(best_of 'xclip -selection clipboard -o -t UTF8_STRING')"
press f copied-files
figure "10,000 paths, ours -> xclip -o (text/uri-list)" "$(best_of 'xclip -selection clipboard -o -t text/uri-list')"

# xclip as the owner, read by xclip and by us.
xclip -selection clipboard -t UTF8_STRING -i "$work/text"
figure "1 MB text, xclip -i -> xclip -o" "$(best_of 'xclip -selection clipboard -o -t UTF8_STRING')"
best=""
for _ in 1 2 3 4 5; do
  t0=$(us); press v pasted; t1=$(us); t=$(elapsed "$t0" "$t1")
  if [ -z "$best" ] || smaller "$t" "$best"; then best=$t; fi
done
figure "1 MB text, xclip -i -> our paste (incl. xdotool key)" "$best"
python3 -c "import sys; print(''.join('file://' + __import__('urllib.parse').parse.quote(l.rstrip('\n')) + '\r\n' for l in open(sys.argv[1])))" "$work/paths" > "$work/uris"
xclip -selection clipboard -t text/uri-list -i "$work/uris"
figure "10,000 paths, xclip -i -> xclip -o" "$(best_of 'xclip -selection clipboard -o -t text/uri-list')"
best=""
for _ in 1 2 3 4 5; do
  t0=$(us); press g pasted; t1=$(us); t=$(elapsed "$t0" "$t1")
  if [ -z "$best" ] || smaller "$t" "$best"; then best=$t; fi
done
figure "10,000 paths, xclip -i -> our paste (incl. xdotool key)" "$best"
t0=$(us); press c copied-text; t1=$(us)
figure "(xdotool key to the probe's answer, small work)" "$(elapsed "$t0" "$t1")"

echo "XdndPosition -> XdndStatus:"
printf '  ours (the probe'"'"'s target third):  '; "$status" "$window" 110 20 80 160 500
# The widget library's drag probe with 100 widgets (3 thirds, its root, 96
# fillers), positions over its taker.
"$build/tests/vwl/programs/vwl_dragdrop_probe" --filler 96 >"$work/vwl.log" 2>&1 &
pids+=($!)
vwl=$(timeout 10 xdotool search --sync --onlyvisible --pid "$!" --name '^VWL Drag Probe$' | head -1)
printf '  ours, 100 widgets (taker third):  '; "$status" "$vwl" 110 20 80 60 500
xdotool windowunmap "$vwl"
/usr/bin/python3 "$here/tests/uia/dragdrop/peers/gtk_dnd_peer.py" 400 300 "$work/gtk-out" >"$work/gtk.log" 2>&1 &
pids+=($!)
until grep -q gtk-ready "$work/gtk.log"; do sleep 0.05; done
gtk=$(xdotool search --onlyvisible --name '^GTK Peer$' | head -1)
printf '  GTK 3 (its target half):            '; "$status" "$gtk" 560 320 120 160 500
