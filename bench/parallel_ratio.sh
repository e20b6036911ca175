#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times both 199.1 M-step workloads as fresh processes of chaosplane-render
# with --threads 1 and --threads N against the walker's floor
# (bench/walker_floor.cpp, one thread, built with the same flags), the three
# taking turns: 7 runs each. Prints the fastest run of each and the ratios of
# the fastest runs, medians beside, then the fraction of the steps that the
# parallel sweep walked again (bench/parallel_rewalk.cpp). On a shared machine
# the neighbours only ever add time, so the fastest run is the figure.
#   bench/parallel_ratio.sh [build-dir] [threads]
# (default build/, which it builds first, and the processors this process
# may run on)
#   bench/parallel_ratio.sh [build-dir] [threads] --color
# times the walk with the colour coordinate (bench/color_walk.cpp) on one
# thread and on that many instead.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
threads=${2:-$(nproc)}
if [[ $build == build ]]; then
  cmake --build build -j2 --target chaosplane-render walker_floor parallel_rewalk color_walk \
    >/dev/null
fi
if [[ ${3:-} == --color ]]; then
  exec python3 - "$build" "$threads" <<'PY'
import os, statistics, sys

sys.path.insert(0, "bench")
from fresh_process import wall_and_cpu as timed

build, threads = sys.argv[1], sys.argv[2]
walk = os.path.join(build, "bench", "color_walk")
workloads = {"full sweep 0.01 -> 2.00 by 0.001": "sweep", "1991 Runs at 0.50": "runs"}
programs = ("threads 1", f"threads {threads}")
rounds = 7

load_before = os.getloadavg()[0]
times = {name: {program: [] for program in programs} for name in workloads}
for _ in range(rounds):
    for name, mode in workloads.items():
        times[name]["threads 1"].append(timed([walk, mode, "color", "1"]))
        times[name][programs[1]].append(timed([walk, mode, "color", threads]))

print(f"load average (1 min): {load_before:.2f} before, {os.getloadavg()[0]:.2f} after")
print(f"{'workload (colour)':34s} {'program':>11s} {'fastest':>8s} {'median':>8s} {'cpu':>7s}")
for name, runs in times.items():
    walls = {program: [wall for wall, _ in runs[program]] for program in programs}
    for program in programs:
        cpus = [cpu for _, cpu in runs[program]]
        print(f"{name:34s} {program:>11s} {min(walls[program]):7.3f}s "
              f"{statistics.median(walls[program]):7.3f}s {min(cpus):6.3f}s")
    fastest = min(walls[programs[1]]) / min(walls["threads 1"])
    median = statistics.median(walls[programs[1]]) / statistics.median(walls["threads 1"])
    print(f"{name:34s} {programs[1] + ' / threads 1':>24s} {fastest:5.2f}  {median:5.2f}  "
          "(fastest, median)")
PY
fi
python3 - "$build" "$threads" <<'PY'
import os, statistics, sys

sys.path.insert(0, "bench")
from fresh_process import wall_and_cpu as timed

build, threads = sys.argv[1], sys.argv[2]
render = os.path.join(build, "cli", "chaosplane-render")
floor = os.path.join(build, "bench", "walker_floor")
triangle = ["--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10"]
workloads = {
    "full sweep 0.01 -> 2.00 by 0.001": ("sweep", ["--from", "0.01", "--to", "2.00", "--step", "0.001"]),
    "1991 Runs at 0.50": ("runs", ["--runs", "1991"]),
}
programs = ("floor", "threads 1", f"threads {threads}")
rounds = 7


load_before = os.getloadavg()[0]
times = {name: {program: [] for program in programs} for name in workloads}
for _ in range(rounds):
    for name, (mode, options) in workloads.items():
        times[name]["floor"].append(timed([floor, mode]))
        times[name]["threads 1"].append(timed([render] + triangle + options + ["--threads", "1"]))
        times[name][programs[2]].append(timed([render] + triangle + options + ["--threads", threads]))

print(f"load average (1 min): {load_before:.2f} before, {os.getloadavg()[0]:.2f} after")
print(f"{'workload':34s} {'program':>11s} {'fastest':>8s} {'median':>8s} {'cpu':>7s}")
for name, runs in times.items():
    walls = {program: [wall for wall, _ in runs[program]] for program in programs}
    for program in programs:
        cpus = [cpu for _, cpu in runs[program]]
        print(f"{name:34s} {program:>11s} {min(walls[program]):7.3f}s "
              f"{statistics.median(walls[program]):7.3f}s {min(cpus):6.3f}s")
    for against in ("floor", "threads 1"):
        fastest = min(walls[programs[2]]) / min(walls[against])
        median = statistics.median(walls[programs[2]]) / statistics.median(walls[against])
        print(f"{name:34s} {programs[2] + ' / ' + against:>24s} {fastest:5.2f}  {median:5.2f}  "
              "(fastest, median)")
PY
"$build/bench/parallel_rewalk" "$threads"
