# Sourced by the figure scripts: an Xvfb of their own on a free display,
# ended when the script ends; DISPLAY and SDL_VIDEODRIVER point at it.
exec 3< <(Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>&1 >/dev/null 2>&1 & echo "pid $!")
read -r _ xvfb_pid <&3
read -r display <&3
trap 'kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=":$display" SDL_VIDEODRIVER=x11

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
