#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's files end to end, in a private X server:
#  - `chaosplane FILE` on a PNG rendered by chaosplane-render shows the
#    renderer's pixels;
#  - a picture saved in the window (Ctrl+S, the file dialog driven with
#    xdotool) equals the screen, and `chaosplane-render --replay` on it gives
#    the same pixels;
#  - malformed files opened in the window (Ctrl+O), a text file named .png,
#    random bytes and a named pipe among them, show a message box and leave
#    the plot as it was; a named pipe given at start is refused, not waited on.
# Usage: window_files_in_xvfb.sh PATH/TO/chaosplane PATH/TO/chaosplane-render
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

program=$1
renderer=$2
xvfb_script window_files_in_xvfb

# Starts the program with the given arguments and finds its window.
start_program() {
  "$program" "$@" >"$workdir/program.log" 2>&1 &
  program_pid=$!
  wait_for 30 find_window '(^|- )chaosplane[*]?$' || fail "the window did not appear"
  window=$(head -n1 "$workdir/found")
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The form starts below the menu bar.
  wait_for 60 form_found || fail "the plot's frame did not show below the menu bar"
  menu=$(cat "$workdir/offset")
  plot_left=$((X + 16))
  plot_top=$((Y + menu + 16))
}
stop_program() {
  stop_processes "$program_pid" || true
  program_pid=
}
as_ppm() { /usr/bin/convert "$1" "$2"; }
# Clicks at a point of the form.
click_at() { xdotool mousemove --window "$window" "$1" $(($2 + menu)) click 1; }
# Waits for a dialog by its title, gives it the keyboard, types and confirms.
answer_dialog() {
  wait_for 30 find_window "$1" || fail "no dialog '$1'"
  local dialog
  dialog=$(head -n1 "$workdir/found")
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool key ctrl+a  # over the suggested name
  xdotool type --delay 5 "$2"
  xdotool key Return
}

# 1. A rendered PNG opened from the command line.
"$renderer" --vertex 10,490 --vertex 490,490 --vertex 250,10 --vertex 250,300 \
  --from 0.40 --to 0.60 --step 0.01 --scheme "Log Black to White" \
  --output "$workdir/rendered.png" >/dev/null
as_ppm "$workdir/rendered.png" "$workdir/rendered.ppm"
start_program "$workdir/rendered.png"
wait_for 30 plot_equals "$workdir/rendered.ppm" ||
  fail "the opened picture differs from the renderer's: $(cat "$workdir/compare.log")"
echo "window_files_in_xvfb: opened rendered picture shows the renderer's pixels"
stop_program

# 2. Work in the window, saved with Ctrl+S through the file dialog.
start_program
click_at $((16 + 250)) $((16 + 20))
click_at $((16 + 20)) $((16 + 480))
click_at $((16 + 480)) $((16 + 480))
click_at $((545 + 37)) $((24 + 12))
click_at $((16 + 100)) $((16 + 300))
xdotool windowfocus --sync "$window"
xdotool key ctrl+s
answer_dialog '^Save picture$' "$workdir/saved.png"
wait_for 30 test -s "$workdir/saved.png" || fail "nothing was saved"
wait_for 10 gone '^Save picture$' || fail "the save dialog stayed"
as_ppm "$workdir/saved.png" "$workdir/saved.ppm"
wait_for 10 plot_equals "$workdir/saved.ppm" ||
  fail "the saved picture differs from the screen: $(cat "$workdir/compare.log")"
"$renderer" --replay "$workdir/saved.png" --output "$workdir/replayed.png" >/dev/null
as_ppm "$workdir/replayed.png" "$workdir/replayed.ppm"
python3 "$here/picture_compare.py" "$workdir/saved.ppm" 0 0 "$workdir/replayed.ppm" 0 0 ||
  fail "chaosplane-render --replay gives other pixels than the saved picture"
echo "window_files_in_xvfb: saved picture equals the screen and its replay"

# 3. Malformed files opened over that work: a message box each, the plot kept.
head -c 400 "$workdir/saved.png" >"$workdir/truncated.png"
"$renderer" --output "$workdir/plain.png" >/dev/null
python3 - "$workdir/plain.png" "$workdir/no-recipe.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
out, position = bytearray(data[:8]), 8
while position < len(data):
    length, kind = struct.unpack(">I4s", data[position:position + 8])
    chunk = data[position:position + 12 + length]
    if kind != b"iTXt":
        out += chunk
    position += 12 + length
open(sys.argv[2], "wb").write(out)
PY
printf '{"format": "chaosplane-recipe", "version": 1, "actions": [' >"$workdir/bad.json"
printf '{"format": "chaosplane-recipe", "version": 9, "actions": []}' >"$workdir/version.json"
printf '{"format": "chaosplane-recipe", "version": 1, "actions": [{"action": "step", "value": 0.9}]}' \
  >"$workdir/range.json"
python3 -c '
import sys
body = ",".join(["{\"action\": \"redraw\"}"] * 1000001)
open(sys.argv[1], "w").write("{\"format\": \"chaosplane-recipe\", \"version\": 1, \"actions\": [" + body + "]}")
' "$workdir/many.json"
printf 'hello\n' >"$workdir/text.png"
head -c 300 /dev/urandom >"$workdir/random.json"
mkfifo "$workdir/pipe.png"
for bad in truncated.png no-recipe.png bad.json version.json range.json many.json text.png \
  random.json pipe.png; do
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+o
  answer_dialog '^Open picture or recipe$' "$workdir/$bad"
  wait_for 60 find_window '^Open$' || fail "no message box for $bad"
  xdotool key Return
  wait_for 10 gone '^Open$' || fail "the message box for $bad stayed"
  wait_for 10 plot_equals "$workdir/saved.ppm" ||
    fail "opening $bad changed the plot: $(cat "$workdir/compare.log")"
  echo "window_files_in_xvfb: $bad refused, plot kept"
done
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
stop_program

# 4. A named pipe on the command line: a message box, no hang.
start_program "$workdir/pipe.png"
wait_for 30 find_window '^Open$' || fail "no message box for a named pipe at start"
xdotool key Return
echo "window_files_in_xvfb: a named pipe at start is refused"
echo "window_files_in_xvfb: passed"
