#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Live's time from a change to its repaint: runs the timing in RUNS fresh
# processes (7 by default) offscreen, or under the X server of DISPLAY with
# QT_QPA_PLATFORM=xcb, and prints every run's lines, then per series the
# fastest run's median and worst beside the median of the runs' medians.
# Usage: bench/ui/live_repaint.sh [BUILD_DIR]   (needs live_repaint_timing built)
set -euo pipefail

build=${1:-build}
timing=${TIMING:-$build/bench/ui/live_repaint_timing}
runs=${RUNS:-7}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
out=$(mktemp)
trap 'rm -f "$out"' EXIT

for ((i = 0; i < runs; ++i)); do
  "$timing" 2>/dev/null | tee -a "$out"
done
echo "--- $runs fresh processes, $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
# Per series: the run with the fastest median, and the median of the medians.
cut -c1-34 "$out" | sed 's/ *$//' | awk '!seen[$0]++' | while read -r series; do
  lines=$(grep -F -- "$series" "$out" | sed 's/.*median *\([0-9.]*\) ms *worst *\([0-9.]*\) ms.*/\1 \2/' | sort -n)
  count=$(wc -l <<<"$lines")
  fastest=$(head -n1 <<<"$lines")
  middle=$(sed -n "$(((count + 1) / 2))p" <<<"$lines" | cut -d' ' -f1)
  printf '%-34s fastest run: median %s ms, worst %s ms; median of medians %s ms\n' \
    "$series" "${fastest% *}" "${fastest#* }" "$middle"
done
