#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the full sweep of the triangle (0.01 to 2.00 by 0.001, 1991 passes) at
# 500 x 500 written as a video by chaosplane-render, its ffmpeg child included:
# wall time, and CPU time (user + system of the program and ffmpeg). Prints
# every run, then the fastest and the median, the file's size and the load
# average before and after.
#   bench/cli/video.sh [build-dir] [runs] [format ...]
#   (defaults: build/, 5 runs, mp4; formats: mp4 webm gif)
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
runs=${2:-5}
shift $(($# > 2 ? 2 : $#))
formats=("$@")
((${#formats[@]} > 0)) || formats=(mp4)

program=$build/cli/chaosplane-render
[[ -x $program ]] || { echo "video.sh: no $program; build the Release tree first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/video-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

sweep=(--vertex 10,490 --vertex 490,490 --vertex 250,10 --from 0.01 --to 2.00 --step 0.001)

# The middle of the sorted values (the lower middle for an even count).
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
fastest() { sort -g | head -n 1; }
load() { cut -d ' ' -f 1-3 /proc/loadavg; }

echo "chaosplane-render ${sweep[*]} --video FILE, $runs runs per format"
for format in "${formats[@]}"; do
  target=$work/sweep.$format
  walls=() cpus=()
  before=$(load)
  for ((run = 1; run <= runs; ++run)); do
    rm -f "$target"
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$program" "${sweep[@]}" --video "$target" \
      >/dev/null
    read -r wall user system <"$work/time"
    cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
    walls+=("$wall") cpus+=("$cpu")
    printf '  %-4s run %d: %6.2f s wall, %6.2f s CPU\n' "$format" "$run" "$wall" "$cpu"
  done
  bytes=$(stat -c %s "$target")
  printf '%-4s wall fastest %6.2f s, median %6.2f s; CPU fastest %6.2f s, median %6.2f s;' \
    "$format" "$(printf '%s\n' "${walls[@]}" | fastest)" "$(printf '%s\n' "${walls[@]}" | median)" \
    "$(printf '%s\n' "${cpus[@]}" | fastest)" "$(printf '%s\n' "${cpus[@]}" | median)"
  printf ' %d bytes (%.1f MB); load average %s -> %s\n' "$bytes" \
    "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "$before" "$(load)"
done
