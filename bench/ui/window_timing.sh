#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the window: start to visible window (median of several starts), and a
# scheme change to repainted plot, both in a private X server.
# Usage: bench/ui/window_timing.sh BUILD_DIR   (e.g. build; needs the benchmark built)
set -euo pipefail

build=${1:-build}
program=${PROGRAM:-$build/ui/chaosplane}
bench=${BENCH:-$build/bench/ui/scheme_repaint_bench}
starts=${STARTS:-7}
workdir=$(mktemp -d)
xvfb_pid=

cleanup() {
  local status=$?
  set +e
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -rf "$workdir"
  exit "$status"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$workdir/display" 2>/dev/null &
xvfb_pid=$!
until [[ -s $workdir/display ]]; do sleep 0.05; done
export DISPLAY=":$(head -n1 "$workdir/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$workdir
export PULSE_SERVER=unix:$workdir/none

times=()
for ((i = 0; i < starts; ++i)); do
  start=$(date +%s%N)
  "$program" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^chaosplane$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "window_timing: $program ended early" >&2; exit 1; }
    (($(date +%s%N) - start < 30000000000)) || { echo "window_timing: no window" >&2; exit 1; }
    sleep 0.005
  done
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((starts + 1) / 2))p")
echo "window visible after start: median ${median} ms (runs: ${sorted}ms)"

if [[ -x $bench ]]; then
  "$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
else
  echo "($bench is not built; the scheme-change timing was skipped)"
fi
