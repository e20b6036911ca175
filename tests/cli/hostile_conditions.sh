#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The renderer as a real process under conditions a unit test cannot make:
# another user's file in a sticky directory, signals while files are written,
# a file-size limit, an unwritable standard output, little memory. In every
# case the exit status tells the truth and no target is left changed or partial.
# Usage: hostile_conditions.sh <chaosplane-render>
set -euo pipefail
set -m  # background jobs keep SIGINT, as when started from a terminal
program=$(realpath "$1")
triangle=(--vertex 10,490 --vertex 490,490 --vertex 250,10)

scratch=$(mktemp -d)
chmod 755 "$scratch"
created_user=""
# The scratch files go, and so does the user this test made, if it made one.
cleanup() {
  rm -rf "$scratch"
  if [[ -n $created_user ]]; then
    userdel "$created_user" 2>/dev/null || echo "hostile_conditions: could not remove the user $created_user" >&2
  fi
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
skip() { echo "SKIP: $*"; }

# A fresh directory holding p.png and p.csv with old content.
fresh_directory() {
  local directory
  directory=$(mktemp -d -p "$scratch")
  chmod 755 "$directory"
  echo "old picture" >"$directory/p.png"
  echo "old grid" >"$directory/p.csv"
  echo "$directory"
}

# Both targets still hold their old content and nothing else is there.
expect_untouched() {
  local directory=$1 case=$2
  cmp -s "$directory/p.png" <(echo "old picture") || fail "$case: p.png was changed"
  cmp -s "$directory/p.csv" <(echo "old grid") || fail "$case: p.csv was changed"
  local entries
  entries=$(ls -A "$directory" | tr '\n' ' ')
  [[ $entries == "p.csv p.png " ]] || fail "$case: left behind: $entries"
}

sticky_directory() {
  if [[ $(id -u) -ne 0 ]]; then
    skip "sticky directory: creating a second user needs root"
    return
  fi
  local user=chaosplane-test
  if ! id "$user" >/dev/null 2>&1; then
    if ! useradd --system --no-create-home --shell /usr/sbin/nologin "$user" 2>/dev/null; then
      skip "sticky directory: cannot create the user $user"
      return
    fi
    created_user=$user
  fi
  local directory
  directory=$(fresh_directory)
  chmod 1777 "$directory"
  chown "$user" "$directory/p.png"  # the user's own picture; the grid is root's
  local status=0
  (cd "$directory" && setpriv --reuid="$user" --regid="$user" --clear-groups -- \
    "$program" "${triangle[@]}" --output p.png --grid p.csv >"$scratch/out" 2>"$scratch/err") ||
    status=$?
  [[ $status -eq 1 ]] || fail "sticky directory: exit $status, expected 1"
  grep -qx "chaosplane-render: cannot write 'p.csv': it belongs to another user in the sticky directory '.'" \
    "$scratch/err" || fail "sticky directory: message: $(cat "$scratch/err")"
  expect_untouched "$directory" "sticky directory"
}

# The signal arrives once the first staging file appears, while the files are
# being written; a run that ends before it is tried again.
signal_while_writing() {
  local signal=$1 number
  number=$(kill -l "$signal")
  local attempt status directory
  for attempt in 1 2 3 4 5; do
    directory=$(fresh_directory)
    (cd "$directory" && exec "$program" "${triangle[@]}" --output p.png --grid p.csv \
      >/dev/null 2>&1) &
    local pid=$!
    until compgen -G "$directory/.p.*" >/dev/null || ! kill -0 "$pid" 2>/dev/null; do :; done
    kill -s "$signal" "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    if [[ $status -ne 0 ]]; then
      [[ $status -eq $((128 + number)) ]] || fail "SIG$signal: status $status, expected $((128 + number))"
      expect_untouched "$directory" "SIG$signal"
      return
    fi
  done
  fail "SIG$signal: the program finished before the signal in $attempt runs"
}

file_size_limit() {
  local directory status=0
  directory=$(fresh_directory)
  (cd "$directory" && ulimit -f 100 &&
    exec "$program" "${triangle[@]}" --output p.png --grid p.csv >"$scratch/out" 2>"$scratch/err") ||
    status=$?
  [[ $status -eq 1 ]] || fail "file-size limit: exit $status, expected 1"
  grep -qx "chaosplane-render: cannot write 'p.csv': writing failed: File too large" "$scratch/err" ||
    fail "file-size limit: message: $(cat "$scratch/err")"
  expect_untouched "$directory" "file-size limit"
}

full_standard_output() {
  local directory status=0
  directory=$(fresh_directory)
  (cd "$directory" && exec "$program" "${triangle[@]}" --output p.png --grid p.csv \
    >/dev/full 2>"$scratch/err") || status=$?
  [[ $status -eq 1 ]] || fail "/dev/full: exit $status, expected 1"
  grep -q "cannot write the summary to standard output: No space left on device; no file was written" \
    "$scratch/err" || fail "/dev/full: message: $(cat "$scratch/err")"
  expect_untouched "$directory" "/dev/full"
  local option
  for option in --help --version; do
    status=0
    "$program" "$option" >/dev/full 2>"$scratch/err" || status=$?
    [[ $status -eq 1 ]] || fail "$option >/dev/full: exit $status, expected 1"
    grep -qx "chaosplane-render: cannot write to standard output: No space left on device" \
      "$scratch/err" || fail "$option >/dev/full: message: $(cat "$scratch/err")"
  done
}

# Address space limits from too small to load the program up to enough: every
# run either succeeds or says what it had no memory for, and leaves nothing.
little_memory() {
  if grep -qa __asan_init "$program"; then
    skip "little memory: AddressSanitizer needs more address space than any limit tried"
    return
  fi
  local limit directory status reported=0
  for ((limit = 4000; limit <= 40000; limit += 3000)); do
    directory=$(mktemp -d -p "$scratch")
    status=0
    (cd "$directory" && ulimit -v "$limit" &&
      exec "$program" "${triangle[@]}" --output p.png --grid p.csv >/dev/null 2>"$scratch/err") ||
      status=$?
    if grep -q "error while loading shared libraries" "$scratch/err"; then
      continue
    fi
    if [[ $status -ne 0 ]]; then
      grep -qE "^chaosplane-render: (cannot write 'p\.(png|csv)': )?out of memory: no room for " \
        "$scratch/err" && reported=1 ||
        fail "little memory ($limit KiB): exit $status: $(cat "$scratch/err")"
      [[ -z $(ls -A "$directory") ]] || fail "little memory ($limit KiB): left $(ls -A "$directory")"
    fi
  done
  ((reported)) || fail "little memory: no limit tried made the program run out of memory"
}

long_file_name() {
  local directory name
  directory=$(mktemp -d -p "$scratch")
  name=$(printf 'n%.0s' {1..251}).png
  (cd "$directory" && "$program" "${triangle[@]}" --output "$name" >/dev/null) ||
    fail "a 255-byte name cannot be written"
  [[ $(ls -A "$directory") == "$name" ]] || fail "255-byte name: found $(ls -A "$directory")"
}

# A fresh directory holding p.png, p.csv and the frame directory fr with one
# old frame.
frames_directory() {
  local directory
  directory=$(fresh_directory)
  mkdir "$directory/fr"
  echo "old frame" >"$directory/fr/frame-00001.png"
  echo "$directory"
}

# The targets and the frame directory hold what they held, and nothing was
# staged anywhere.
expect_frames_untouched() {
  local directory=$1 case=$2
  cmp -s "$directory/p.png" <(echo "old picture") || fail "$case: p.png was changed"
  cmp -s "$directory/p.csv" <(echo "old grid") || fail "$case: p.csv was changed"
  cmp -s "$directory/fr/frame-00001.png" <(echo "old frame") || fail "$case: the old frame was changed"
  local entries frames
  entries=$(ls -A "$directory" | tr '\n' ' ')
  frames=$(ls -A "$directory/fr" | tr '\n' ' ')
  [[ $entries == "fr p.csv p.png " ]] || fail "$case: left behind: $entries"
  [[ $frames == "frame-00001.png " ]] || fail "$case: left in fr: $frames"
}

long_sweep=(--from 0.01 --to 2.00 --step 0.001)

# The signal arrives during the sweep, once the first frame is staged.
signal_during_frames() {
  local signal=$1 number directory status=0
  number=$(kill -l "$signal")
  directory=$(frames_directory)
  (cd "$directory" && exec "$program" "${triangle[@]}" "${long_sweep[@]}" --frames fr --overwrite \
    --output p.png --grid p.csv >/dev/null 2>&1) &
  local pid=$!
  until compgen -G "$directory/fr/.chaosplane-frames-*/0" >/dev/null || ! kill -0 "$pid" 2>/dev/null; do :; done
  kill -s "$signal" "$pid" 2>/dev/null || true
  wait "$pid" || status=$?
  [[ $status -eq $((128 + number)) ]] || fail "frames, SIG$signal: status $status, expected $((128 + number))"
  expect_frames_untouched "$directory" "frames, SIG$signal"
}

frames_file_size_limit() {
  local directory status=0
  directory=$(frames_directory)
  (cd "$directory" && ulimit -f 40 &&
    exec "$program" "${triangle[@]}" --from 0.01 --to 2.00 --step 0.01 --frames fr --overwrite \
      --output p.png --grid p.csv >"$scratch/out" 2>"$scratch/err") || status=$?
  [[ $status -eq 1 ]] || fail "frames, file-size limit: exit $status, expected 1"
  grep -qx "chaosplane-render: --frames: cannot write 'fr': writing failed: File too large" "$scratch/err" ||
    fail "frames, file-size limit: message: $(cat "$scratch/err")"
  expect_frames_untouched "$directory" "frames, file-size limit"
}

frames_full_standard_output() {
  local directory status=0
  directory=$(frames_directory)
  (cd "$directory" && exec "$program" "${triangle[@]}" --frames fr --overwrite --output p.png \
    --grid p.csv >/dev/full 2>"$scratch/err") || status=$?
  [[ $status -eq 1 ]] || fail "frames, /dev/full: exit $status, expected 1"
  grep -q "cannot write the summary to standard output: No space left on device; no file was written" \
    "$scratch/err" || fail "frames, /dev/full: message: $(cat "$scratch/err")"
  expect_frames_untouched "$directory" "frames, /dev/full"
}

# Another user's frame file in a sticky frame directory is refused before the
# sweep, as the other targets are.
frames_sticky_directory() {
  if [[ -z $created_user ]] && ! id chaosplane-test >/dev/null 2>&1; then
    skip "frames, sticky directory: needs the user of the sticky directory case"
    return
  fi
  local user=chaosplane-test directory status=0
  directory=$(frames_directory)
  chmod 1777 "$directory/fr"
  chown "$user" "$directory/p.png"
  (cd "$directory" && setpriv --reuid="$user" --regid="$user" --clear-groups -- \
    "$program" "${triangle[@]}" "${long_sweep[@]}" --frames fr --overwrite --output p.png \
    >"$scratch/out" 2>"$scratch/err") || status=$?
  [[ $status -eq 1 ]] || fail "frames, sticky directory: exit $status, expected 1"
  grep -qx "chaosplane-render: --frames: cannot write 'fr/frame-00001.png': it belongs to another user in the sticky directory 'fr'" \
    "$scratch/err" || fail "frames, sticky directory: message: $(cat "$scratch/err")"
  expect_frames_untouched "$directory" "frames, sticky directory"
}

# ffmpeg ends with the program: a signal during the sweep stops the encode.
ffmpeg_ends_with_program() {
  if ! command -v ffmpeg >/dev/null; then
    skip "ffmpeg ends with the program: no ffmpeg"
    return
  fi
  local directory status=0 encoder=""
  directory=$(mktemp -d -p "$scratch")
  (cd "$directory" && exec "$program" "${triangle[@]}" "${long_sweep[@]}" --video v.mp4 \
    >/dev/null 2>&1) &
  local pid=$!
  until [[ -n $encoder ]] || ! kill -0 "$pid" 2>/dev/null; do
    encoder=$(pgrep -P "$pid" -f "pipe:0" || true)
  done
  sleep 0.5
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || status=$?
  [[ $status -eq 143 ]] || fail "ffmpeg ends with the program: status $status, expected 143"
  [[ -n $encoder ]] || fail "ffmpeg ends with the program: no encode was seen"
  if [[ -n $encoder ]] && kill -0 "$encoder" 2>/dev/null; then
    fail "ffmpeg ends with the program: ffmpeg $encoder runs on"
    kill -KILL "$encoder" 2>/dev/null || true
  fi
  [[ -z $(ls -A "$directory") ]] || fail "ffmpeg ends with the program: left $(ls -A "$directory")"
}

sticky_directory
frames_sticky_directory
signal_while_writing INT
signal_while_writing TERM
file_size_limit
full_standard_output
little_memory
long_file_name
signal_during_frames INT
signal_during_frames TERM
signal_during_frames HUP
frames_file_size_limit
frames_full_standard_output
ffmpeg_ends_with_program
if ((failures > 0)); then
  echo "hostile_conditions: $failures failed" >&2
  exit 1
fi
echo "hostile_conditions: all passed"
