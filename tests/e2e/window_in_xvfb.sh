#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real program in a private X server: clicks three vertices onto the
# plot, tabs into the colour slider (which must not redraw the plot), clicks Run
# while the right button, pressed on the plot, is held, and checks screenshots
# for the black frame, the dots and a picture.
# Usage: window_in_xvfb.sh PATH/TO/chaosplane
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

program=$1
# No sound server here: the Run must still end, without the tone.
xvfb_script window_in_xvfb
# The last screenshot is kept where CHAOSPLANE_KEEP_SHOT says.
keep_shot() {
  local status=$?
  if [[ -n ${CHAOSPLANE_KEEP_SHOT:-} && -f $workdir/shot.png ]]; then
    cp "$workdir/shot.png" "$CHAOSPLANE_KEEP_SHOT"
  fi
  end_xvfb_script "$status"
}
trap keep_shot EXIT

"$program" >"$workdir/program.log" 2>&1 &
program_pid=$!

wait_for 30 find_window '(^|- )chaosplane[*]?$' || fail "the window did not appear"
window=$(head -n1 "$workdir/found")
eval "$(xdotool getwindowgeometry --shell "$window")"

# The form starts below the menu bar.
wait_for 30 form_found || fail "the plot's frame did not show below the menu bar"
menu=$(cat "$workdir/offset")
plot_left=$((X + 16))
plot_top=$((Y + menu + 16))
plot_shows() {
  shot && python3 "$here/plot_check.py" "$workdir/shot.ppm" "$plot_left" "$plot_top" "$@" \
    >"$workdir/check.log"
}
wait_for 30 plot_shows || fail "the empty framed plot did not show: $(cat "$workdir/check.log")"

# Clicks at a point of the form.
click_at() {
  xdotool mousemove --window "$window" "$1" $(($2 + menu)) click 1
}
# Three vertices of a triangle, in plot coordinates.
click_at $((16 + 250)) $((16 + 20))
click_at $((16 + 20)) $((16 + 480))
click_at $((16 + 480)) $((16 + 480))
dots=(--dot 250,20 --dot 20,480 --dot 480,480)
wait_for 30 plot_shows "${dots[@]}" || fail "the dots did not show: $(cat "$workdir/check.log")"

# Tab twice, from Run to the colour slider: the Tab releases that reach the slider
# must not arm the redraw, so after the redraw delay the plot is still gray.
xdotool windowfocus --sync "$window"
xdotool key Tab
xdotool key Tab
sleep 1.5
plot_shows "${dots[@]}" || fail "tabbing into the colour slider redrew the plot: $(cat "$workdir/check.log")"

# A fourth vertex with the right button, held down while the left button clicks
# Run: only the left button holds the pointer on the plot, so Run is pressed.
xdotool mousemove --window "$window" $((16 + 250)) $((menu + 16 + 300)) mousedown 3
click_at $((545 + 37)) $((24 + 12))
xdotool mouseup 3

wait_for 60 plot_shows --expect-picture ||
  fail "no picture after Run: $(cat "$workdir/check.log")"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
cat "$workdir/check.log"

# Ctrl+Q over unsaved work asks first: Cancel keeps the window, Discard quits.
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
wait_for 30 find_window '^Unsaved work$' || fail "Quit did not ask about the unsaved work"
xdotool windowfocus --sync "$(head -n1 "$workdir/found")"
sleep 0.3
xdotool key Escape
wait_for 10 gone '^Unsaved work$' || fail "the question stayed after Cancel"
sleep 0.5
kill -0 "$program_pid" 2>/dev/null || fail "Cancel ended the program"
find_window '(^|- )chaosplane[*]?$' || fail "Cancel closed the window"
echo "window_in_xvfb: Cancel keeps the window"
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
wait_for 30 find_window '^Unsaved work$' || fail "Quit did not ask again"
xdotool windowfocus --sync "$(head -n1 "$workdir/found")"
sleep 0.3
xdotool key alt+d
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_for 30 program_ended || fail "Discard did not quit"
wait "$program_pid" || fail "the program ended with status $?"
program_pid=
echo "window_in_xvfb: Discard quits"
echo "window_in_xvfb: passed"
