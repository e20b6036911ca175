#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times both 199.1 M-step workloads as fresh processes of chaosplane-render
# against the walker's floor (bench/walker_floor.cpp, built with the same
# flags), the two taking turns: 7 runs each. Prints the fastest run of each
# and the ratio of the fastest runs, medians beside. On a shared machine the
# neighbours only ever add time, so the fastest run is the figure.
#   bench/process_ratio.sh [build-dir] [extra chaosplane-render options...]
# (default build/, which it builds first; extra options, e.g. --size 2000,
# go to chaosplane-render only)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
[[ $build == build ]] && script/build >/dev/null
shift || true
exec python3 - "$build" "$@" <<'PY'
import os, statistics, sys

sys.path.insert(0, "bench")
from fresh_process import wall_and_cpu as timed

build, extra = sys.argv[1], sys.argv[2:]
render = os.path.join(build, "cli", "chaosplane-render")
floor = os.path.join(build, "bench", "walker_floor")
triangle = ["--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10"]
workloads = {
    "full sweep 0.01 -> 2.00 by 0.001": ("sweep", ["--from", "0.01", "--to", "2.00", "--step", "0.001"]),
    "1991 Runs at 0.50": ("runs", ["--runs", "1991"]),
}
rounds = 7


times = {name: {"render": [], "floor": []} for name in workloads}
for _ in range(rounds):
    for name, (mode, options) in workloads.items():
        times[name]["floor"].append(timed([floor, mode]))
        times[name]["render"].append(timed([render] + triangle + options + extra))

print(f"{'workload':34s} {'program':>8s} {'fastest':>8s} {'median':>8s} {'cpu':>7s}")
for name, runs in times.items():
    for program in ("render", "floor"):
        walls = [wall for wall, _ in runs[program]]
        cpus = [cpu for _, cpu in runs[program]]
        print(f"{name:34s} {program:>8s} {min(walls):7.3f}s {statistics.median(walls):7.3f}s "
              f"{min(cpus):6.3f}s")
    fastest = min(w for w, _ in runs["render"]) / min(w for w, _ in runs["floor"])
    median = statistics.median(w for w, _ in runs["render"]) / statistics.median(
        w for w, _ in runs["floor"])
    print(f"{name:34s} {'ratio':>8s} {fastest:7.2f}  {median:7.2f}  (fastest, median)")
PY
