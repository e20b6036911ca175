#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Stop end to end, in a private X server: a long Run started with Ctrl+R and
# stopped with Escape keeps the passes walked; the picture saved with Ctrl+S
# records the Run as stopped, equals the screen, and `chaosplane-render
# --replay` on it gives the same pixels.
# Usage: window_stop_in_xvfb.sh PATH/TO/chaosplane PATH/TO/chaosplane-render
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

program=$1
renderer=$2
xvfb_script window_stop_in_xvfb

# Whether the PNG's recipe holds a stopped Run.
records_a_stop() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
position, found = 8, False
while position < len(data):
    length, kind = struct.unpack(">I4s", data[position:position + 8])
    body = data[position + 8:position + 8 + length]
    if kind == b"iTXt":
        keyword, rest = body.split(b"\0", 1)
        compressed = rest[0] == 1
        text = rest[2:].split(b"\0", 2)[2]
        text = zlib.decompress(text) if compressed else text
        found = found or b'"stopped-run"' in text
    position += 12 + length
sys.exit(0 if found else 1)
PY
}

# The longest sweep the sliders make, on a triangle, with no Run yet.
cat >"$workdir/long.json" <<'JSON'
{"format": "chaosplane-recipe", "version": 1, "actions": [
  {"action": "vertex", "x": 250, "y": 20}, {"action": "vertex", "x": 20, "y": 480},
  {"action": "vertex", "x": 480, "y": 480}, {"action": "from", "value": 0.01},
  {"action": "to", "value": 2.0}, {"action": "step", "value": 0.001}]}
JSON

"$program" "$workdir/long.json" >"$workdir/program.log" 2>&1 &
program_pid=$!
wait_for 30 find_window '(^|- )chaosplane[*]?$' || fail "the window did not appear"
window=$(head -n1 "$workdir/found")
eval "$(xdotool getwindowgeometry --shell "$window")"
wait_for 60 form_found || fail "the plot's frame did not show below the menu bar"
menu=$(cat "$workdir/offset")
plot_left=$((X + 16))
plot_top=$((Y + menu + 16))

# Run and, at once, Stop: the Run ends after the passes under way.
xdotool windowfocus --sync "$window"
xdotool key --delay 0 ctrl+r Escape
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"

xdotool windowfocus --sync "$window"
xdotool key ctrl+s
wait_for 30 find_window '^Save picture$' || fail "no save dialog"
dialog=$(head -n1 "$workdir/found")
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 5 "$workdir/stopped.png"
xdotool key Return
wait_for 30 test -s "$workdir/stopped.png" || fail "nothing was saved"
wait_for 10 gone '^Save picture$' || fail "the save dialog stayed"

records_a_stop "$workdir/stopped.png" || fail "the saved recipe has no stopped Run"
/usr/bin/convert "$workdir/stopped.png" "$workdir/stopped.ppm"
wait_for 10 plot_equals "$workdir/stopped.ppm" ||
  fail "the saved picture differs from the screen: $(cat "$workdir/compare.log")"
"$renderer" --replay "$workdir/stopped.png" --output "$workdir/replayed.png" >/dev/null
/usr/bin/convert "$workdir/replayed.png" "$workdir/replayed.ppm"
python3 "$here/picture_compare.py" "$workdir/stopped.ppm" 0 0 "$workdir/replayed.ppm" 0 0 ||
  fail "chaosplane-render --replay gives other pixels than the stopped Run's picture"
echo "window_stop_in_xvfb: a stopped Run is saved as stopped and replays to its pixels"
echo "window_stop_in_xvfb: passed"
