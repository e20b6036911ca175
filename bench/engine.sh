#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the engine benchmark from the Release tree and prints the full sweep's
# speed, the floor's, their ratio and each scheme's render time (medians).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
[[ $build == build ]] && script/build >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build"/bench/engine_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
sweep = runs["BM_FullSweep/iterations:5"]
floor = runs["BM_Floor/iterations:5"]
print(f"full sweep: {sweep['real_time']:.0f} ms, {sweep['items_per_second'] / 1e6:.0f} M steps/s")
print(f"floor:      {floor['real_time']:.0f} ms, {floor['items_per_second'] / 1e6:.0f} M steps/s")
print(f"sweep / floor: {sweep['real_time'] / floor['real_time']:.2f}")
for name, run in runs.items():
    if name.startswith("BM_Render/"):
        print(f"render {run.get('label', name):24s} {run['real_time']:7.0f} us")
PY
