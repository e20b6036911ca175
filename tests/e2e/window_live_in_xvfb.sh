#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Live end to end, in a private X server, with Live remembered from the last
# session:
#  - three clicked vertices, then one dragged with the mouse: the saved
#    picture equals the screen and `chaosplane-render --replay` of it, and its
#    recipe places the dragged vertex where the drag ended;
#  - two notches of the wheel over the plot zoom in: the picture saved then
#    records the view and equals the renderer's replay of it.
# Usage: window_live_in_xvfb.sh PATH/TO/chaosplane PATH/TO/chaosplane-render
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

program=$1
renderer=$2
xvfb_script window_live_in_xvfb

mkdir -p "$XDG_CONFIG_HOME/chaosplane"
printf '[General]\nlive=true\n' >"$XDG_CONFIG_HOME/chaosplane/chaosplane.conf"

# Moves the pointer to a point of the plot.
point_at() { xdotool mousemove --window "$window" $((16 + $1)) $((menu + 16 + $2)); }
click_at() { point_at "$1" "$2" && xdotool click 1; }
# Saves the picture under a new name with Save Picture As.
save_as() {
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+shift+s
  wait_for 30 find_window '^Save picture$' || fail "no save dialog"
  xdotool windowfocus --sync "$(head -n1 "$workdir/found")"
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key Return
  wait_for 30 test -s "$1" || fail "nothing was saved as $1"
  wait_for 10 gone '^Save picture$' || fail "the save dialog stayed"
}
# The saved picture equals the screen and the renderer's replay of it, which
# writes the recipe beside it as .json.
check_saved() {
  /usr/bin/convert "$1" "$workdir/saved.ppm"
  wait_for 10 plot_equals "$workdir/saved.ppm" ||
    fail "$1 differs from the screen: $(cat "$workdir/compare.log")"
  "$renderer" --replay "$1" --output "$workdir/replayed.png" --recipe "${1%.png}.json" >/dev/null
  /usr/bin/convert "$workdir/replayed.png" "$workdir/replayed.ppm"
  python3 "$here/picture_compare.py" "$workdir/saved.ppm" 0 0 "$workdir/replayed.ppm" 0 0 ||
    fail "chaosplane-render --replay of $1 gives other pixels"
}
"$program" >"$workdir/program.log" 2>&1 &
program_pid=$!
wait_for 30 find_window '(^|- )chaosplane[*]?$' || fail "the window did not appear"
window=$(head -n1 "$workdir/found")
eval "$(xdotool getwindowgeometry --shell "$window")"
wait_for 60 form_found || fail "the plot's frame did not show below the menu bar"
menu=$(cat "$workdir/offset")
plot_left=$((X + 16))
plot_top=$((Y + menu + 16))

# 1. Three vertices in Live, then the second dragged from (20, 480) to (200, 300).
click_at 250 20
click_at 20 480
click_at 480 480
sleep 0.5
point_at 20 480
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  point_at $((20 + 18 * step)) $((480 - 18 * step))
  sleep 0.03
done
xdotool mouseup 1
sleep 1
save_as "$workdir/dragged.png"
check_saved "$workdir/dragged.png"
python3 - "$workdir/dragged.json" <<'PY' || fail "the recipe does not end with the dragged vertex walked"
import json, sys
actions = json.load(open(sys.argv[1]))["actions"]
last_reset = max(i for i, a in enumerate(actions) if a["action"] == "reset")
placed = [(a["x"], a["y"]) for a in actions[last_reset:] if a["action"] == "exact-vertex"]
assert placed[0] == (250, 20) and placed[2] == (480, 480), placed
assert abs(placed[1][0] - 200) <= 1 and abs(placed[1][1] - 300) <= 1, placed
assert actions[-1]["action"] == "run"
PY
echo "window_live_in_xvfb: a dragged vertex walks again and equals the replay"

# 2. Two notches of the wheel at (100, 400) zoom into a view of side 320.
point_at 100 400
xdotool click 4
sleep 0.2
xdotool click 4
sleep 1
save_as "$workdir/zoomed.png"
check_saved "$workdir/zoomed.png"
python3 - "$workdir/zoomed.json" <<'PY' || fail "the zoomed recipe has not the wheel's view"
import json, sys
view = json.load(open(sys.argv[1]))["view"]
assert abs(view["side"] - 320) < 1e-9, view
assert 0 <= view["x"] <= 180 and 0 <= view["y"] <= 180, view
PY
echo "window_live_in_xvfb: the wheel's view equals the replay"
echo "window_live_in_xvfb: passed"
