#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/window.md's picture of Live: in a private X server, with Live and
# Show Vertices remembered as on, four vertices are clicked (a triangle and a point inside) and the window
# with its numbered rings is cut out of a screenshot.
# Usage: live_screenshot.sh PATH/TO/chaosplane OUTPUT.png
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

program=$1
output=$2
here=$(cd "$(dirname "$0")" && pwd)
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
  echo "live_screenshot: $*" >&2
  exit 1
}

start_xvfb "$workdir" || fail "Xvfb did not start"
mkdir -p "$XDG_CONFIG_HOME/chaosplane"
printf '[General]\nlive=true\nshowVertices=true\n' >"$XDG_CONFIG_HOME/chaosplane/chaosplane.conf"
"$program" >"$workdir/program.log" 2>&1 &
program_pid=$!

find_window() { xdotool search --onlyvisible --name "$1" >"$workdir/window" 2>/dev/null; }
wait_for 30 find_window '^chaosplane[*]?$' || fail "the window did not appear"
window=$(head -n1 "$workdir/window")
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() {
  /usr/bin/import -window root "$workdir/shot.png" &&
    /usr/bin/convert "$workdir/shot.png" "$workdir/shot.ppm"
}
form_found() { shot && python3 "$here/form_offset.py" "$workdir/shot.ppm" "$X" "$Y" >"$workdir/offset"; }
wait_for 30 form_found || fail "the plot did not show"
menu=$(cat "$workdir/offset")
for point in "250 30" "30 460" "470 460" "250 320"; do
  read -r x y <<<"$point"
  xdotool mousemove --window "$window" $((16 + x)) $((menu + 16 + y)) click 1
  sleep 0.3
done
# Away from the plot, so that no probe or pointer covers it.
xdotool mousemove --window "$window" $((WIDTH - 20)) $((HEIGHT - 40))
sleep 1
/usr/bin/import -window root "$workdir/live.png"
/usr/bin/convert "$workdir/live.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "$output"
echo "live_screenshot: wrote $output"
