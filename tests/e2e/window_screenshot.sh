#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's picture of the window: the program replays
# docs/images/triangle.png in a private X server, its File menu is opened and
# the window is cut out of a screenshot.
# Usage: window_screenshot.sh PATH/TO/chaosplane OUTPUT.png
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

program=$1
output=$2
here=$(cd "$(dirname "$0")" && pwd)
picture="$here/../../docs/images/triangle.png"
workdir=$(mktemp -d)
xvfb_pid=
program_pid=

cleanup() {
  local status=$?
  set +e
  stop_processes "$program_pid" "$xvfb_pid"
  rm -rf "$workdir"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "window_screenshot: $*" >&2
  exit 1
}

start_xvfb "$workdir" || fail "Xvfb did not start"
"$program" "$picture" >"$workdir/program.log" 2>&1 &
program_pid=$!

find_window() { xdotool search --onlyvisible --name "$1" >"$workdir/window" 2>/dev/null; }
wait_for 30 find_window 'triangle\.png.* - chaosplane$' || fail "the window did not appear"
window=$(head -n1 "$workdir/window")
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() {
  /usr/bin/import -window root "$workdir/shot.png" &&
    /usr/bin/convert "$workdir/shot.png" "$workdir/shot.ppm"
}
form_found() { shot && python3 "$here/form_offset.py" "$workdir/shot.ppm" "$X" "$Y" >"$workdir/offset"; }
wait_for 30 form_found || fail "the plot did not show"
menu=$(cat "$workdir/offset")
picture_shows() {
  shot && python3 "$here/plot_check.py" "$workdir/shot.ppm" $((X + 16)) $((Y + menu + 16)) \
    --expect-picture >/dev/null
}
wait_for 120 picture_shows || fail "the replayed picture did not show"

xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 18 $((menu / 2)) click 1
sleep 1
/usr/bin/import -window root "$workdir/menu.png"
/usr/bin/convert "$workdir/menu.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
  -strip "$output"
echo "window_screenshot: wrote $output"
