#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's exports end to end, in a private X server, through the File
# menu and its dialogs driven with xdotool:
#  - a recipe opened from the command line, filmed with File > Export Sweep
#    Video…, decodes to the frames of `chaosplane-render --replay` of it;
#  - a long film cancelled from its progress dialog leaves nothing in the
#    folder, and the window goes on.
# Usage: window_exports_in_xvfb.sh PATH/TO/chaosplane PATH/TO/chaosplane-render
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

program=$1
renderer=$2
xvfb_script window_exports_in_xvfb
out=$workdir/out
mkdir "$out"

# Starts the program on a file and waits until its replay has ended.
start_program() {
  "$program" "$@" >"$workdir/program.log" 2>&1 &
  program_pid=$!
  wait_for 60 find_window '^chaosplane[*]?$' || fail "the window did not appear"
  window=$(head -n1 "$workdir/found")
  sleep 1
  wait_for 60 gone '^Opening$' || fail "the recipe's replay did not end"
}
# Gives the found dialog the keyboard.
focus_found() {
  xdotool windowfocus --sync "$(head -n1 "$workdir/found")"
  sleep 0.3
}
# File > Export Sweep Video…, its settings as they are, and the file name.
export_video() {
  xdotool windowfocus --sync "$window"
  xdotool key alt+f
  sleep 0.3
  xdotool key v
  wait_for 30 find_window '^Export Sweep Video$' || fail "no video settings dialog"
  focus_found
  xdotool key Return
  wait_for 30 find_window '^Export sweep video$' || fail "no file dialog for the video"
  focus_found
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key Return
}
# The decoded frames' checksums of a video.
frame_sums() { ffmpeg -v error -i "$1" -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'; }
left_over() { find "$out" -mindepth 1 | head -n1; }

triangle=(--vertex 10,490 --vertex 490,490 --vertex 250,10)

# 1. A finished film equals the renderer's replay of the same recipe.
"$renderer" "${triangle[@]}" --from 0.50 --to 0.60 --step 0.01 --runs 2 \
  --scheme "Log Black to White" --recipe "$workdir/work.json" >/dev/null
start_program "$workdir/work.json"
export_video "$out/film"
wait_for 120 test -s "$out/film.mp4" || fail "no film.mp4 was written"
wait_for 30 gone '^Export Sweep Video$' || fail "the progress dialog stayed"
"$renderer" --replay "$workdir/work.json" --video "$workdir/rendered.mp4" >/dev/null
frame_sums "$out/film.mp4" >"$workdir/film.sums"
frame_sums "$workdir/rendered.mp4" >"$workdir/rendered.sums"
[[ $(wc -l <"$workdir/film.sums") -eq 20 ]] || fail "the film has $(wc -l <"$workdir/film.sums") frames, not 20"
cmp -s "$workdir/film.sums" "$workdir/rendered.sums" ||
  fail "the film's frames differ from the renderer's"
echo "window_exports_in_xvfb: the film equals the renderer's, frame for frame"
rm "$out/film.mp4"
stop_processes "$program_pid" || true
program_pid=

# 2. A film of the whole sweep, cancelled while it is made.
"$renderer" "${triangle[@]}" --from 0.01 --to 2.00 --step 0.001 \
  --recipe "$workdir/long.json" >/dev/null
start_program "$workdir/long.json"
export_video "$out/cancelled"
wait_for 60 find_window '^Export Sweep Video$' || fail "no progress dialog"
sleep 1
focus_found
xdotool key Escape
wait_for 30 gone '^Export Sweep Video$' || fail "the progress dialog stayed after Escape"
sleep 2
[[ -z $(left_over) ]] || fail "the cancelled film left $(left_over)"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
echo "window_exports_in_xvfb: a cancelled film leaves nothing behind"
echo "window_exports_in_xvfb: passed"
