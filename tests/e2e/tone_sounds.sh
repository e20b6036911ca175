#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays the program's end-of-run tone into a private PulseAudio server's null
# sink, records the sink's monitor and checks that about 50 ms of about 1,000 Hz
# were heard. Usage: tone_sounds.sh PATH/TO/tone_probe
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

probe=$1
workdir=$(mktemp -d)
server_pid=
recorder_pid=

cleanup() {
  local status=$?
  set +e
  stop_processes "$recorder_pid" "$server_pid"
  rm -rf "$workdir"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "tone_sounds: $*" >&2
  [[ -f $workdir/pulse.log ]] && tail -n 20 "$workdir/pulse.log" | sed 's/^/  pulseaudio: /' >&2
  exit 1
}

# Everything the server and its clients keep lives in the temporary directory.
export HOME=$workdir/home XDG_RUNTIME_DIR=$workdir/runtime PULSE_RUNTIME_PATH=$workdir/runtime/pulse
export PULSE_STATE_PATH=$workdir/state XDG_CONFIG_HOME=$workdir/config
mkdir -p "$HOME" "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR" "$PULSE_RUNTIME_PATH"
socket=$workdir/native
cat >"$workdir/server.pa" <<PA
load-module module-null-sink sink_name=probe norewinds=1 rate=48000 channels=1
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
set-default-sink probe
PA
export PULSE_SERVER=unix:$socket

pulseaudio -n -F "$workdir/server.pa" --daemonize=no --system=false --exit-idle-time=-1 \
  --disallow-exit --use-pid-file=false --disable-shm=true --log-target=file:"$workdir/pulse.log" \
  --log-level=notice &
server_pid=$!
wait_for 30 pactl info >/dev/null 2>&1 || fail "the sound server did not start"

parecord --device=probe.monitor --rate=48000 --channels=1 --format=s16le --file-format=wav \
  --latency-msec=20 "$workdir/heard.wav" &
recorder_pid=$!
# The whole list is read: a reader that stops at the first line could leave
# pactl writing into a closed pipe.
recording() { [[ -n $(pactl list short source-outputs) ]]; }
wait_for 30 recording || fail "the recorder did not start"
sleep 0.3
timeout 30 "$probe" || fail "the tone probe failed"
sleep 0.3
kill -INT "$recorder_pid"
wait "$recorder_pid" || true
recorder_pid=

# Cut the silence before and after the tone, then measure what is left.
sox "$workdir/heard.wav" "$workdir/tone.wav" silence 1 0.001 2% reverse silence 1 0.001 2% reverse
duration=$(soxi -D "$workdir/tone.wav")
sox "$workdir/tone.wav" -n stat 2>"$workdir/stat.txt" || fail "sox could not measure the tone"
frequency=$(awk '/Rough[[:space:]]+frequency/ {print $3}' "$workdir/stat.txt")
amplitude=$(awk '/Maximum amplitude/ {print $3}' "$workdir/stat.txt")
echo "tone_sounds: heard ${duration} s at about ${frequency} Hz, peak ${amplitude}"

awk -v d="$duration" -v f="$frequency" -v a="$amplitude" 'BEGIN {
  ok = 1
  if (d < 0.040 || d > 0.065) { print "tone_sounds: duration " d " s is not about 0.050 s"; ok = 0 }
  if (f < 950 || f > 1050) { print "tone_sounds: frequency " f " Hz is not about 1000 Hz"; ok = 0 }
  if (a < 0.1) { print "tone_sounds: the tone is too quiet (" a ")"; ok = 0 }
  exit ok ? 0 : 1
}' || exit 1
echo "tone_sounds: passed"
