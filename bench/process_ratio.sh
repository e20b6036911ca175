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
#   bench/process_ratio.sh [build-dir] --maps
# times the fern's four maps, 1991 Runs at 1.00 on one and on two threads,
# against the triangle's 1991 Runs at 0.50 on one (bench/walk_kinds.cpp),
# beside the two walks' floors (bench/map_floor.cpp, the maps' chain alone,
# and bench/walker_floor.cpp), the five taking turns, 7 runs each, in the
# same way.
#   bench/process_ratio.sh [build-dir] --color
# times the walk with the colour coordinate (bench/color_walk.cpp) against
# the same walk without it, one thread, beside the floor instead.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
[[ $build == build ]] && script/build >/dev/null
shift || true
if [[ ${1:-} == --maps ]]; then
  exec python3 - "$build" <<'PY'
import os, statistics, sys

sys.path.insert(0, "bench")
from fresh_process import wall_and_cpu as timed

bench = os.path.join(sys.argv[1], "bench")
walk = os.path.join(bench, "walk_kinds")
programs = {
    "vertices, 1 thread": [walk, "vertices", "1"],
    "fern, 1 thread": [walk, "fern", "1"],
    "fern, 2 threads": [walk, "fern", "2"],
    "vertices' floor": [os.path.join(bench, "walker_floor"), "runs"],
    "fern's floor": [os.path.join(bench, "map_floor"), "chain"],
}
rounds = 7

load_before = os.getloadavg()[0]
times = {name: [] for name in programs}
for _ in range(rounds):
    for name, command in programs.items():
        times[name].append(timed(command))
walls = {name: [wall for wall, _ in runs] for name, runs in times.items()}
print(f"load average (1 min): {load_before:.2f} before, {os.getloadavg()[0]:.2f} after")
print(f"{'1991 Runs of 100,000 steps':28s} {'fastest':>8s} {'median':>8s} {'cpu':>7s}")
for name, runs in walls.items():
    cpu = min(cpu for _, cpu in times[name])
    print(f"{name:28s} {min(runs):7.3f}s {statistics.median(runs):7.3f}s {cpu:6.3f}s")
for name, against in (("fern, 1 thread", "vertices, 1 thread"),
                      ("fern, 2 threads", "fern, 1 thread"),
                      ("fern's floor", "vertices, 1 thread"),
                      ("fern's floor", "vertices' floor"),
                      ("fern, 1 thread", "fern's floor")):
    fastest = min(walls[name]) / min(walls[against])
    median = statistics.median(walls[name]) / statistics.median(walls[against])
    # CPU time, all threads summed: on a crowded machine the steadier figure.
    cpu = min(c for _, c in times[name]) / min(c for _, c in times[against])
    print(f"{name + ' / ' + against:40s} {fastest:5.2f}  {median:5.2f}  {cpu:5.2f}"
          "  (fastest, median, cpu)")
PY
fi
if [[ ${1:-} == --color ]]; then
  exec python3 - "$build" <<'PY'
import os, statistics, sys

sys.path.insert(0, "bench")
from fresh_process import wall_and_cpu as timed

build = sys.argv[1]
walk = os.path.join(build, "bench", "color_walk")
floor = os.path.join(build, "bench", "walker_floor")
workloads = {"full sweep 0.01 -> 2.00 by 0.001": "sweep", "1991 Runs at 0.50": "runs"}
programs = ("floor", "plain", "color")
rounds = 7

load_before = os.getloadavg()[0]
times = {name: {program: [] for program in programs} for name in workloads}
for _ in range(rounds):
    for name, mode in workloads.items():
        times[name]["floor"].append(timed([floor, mode]))
        times[name]["plain"].append(timed([walk, mode, "plain", "1"]))
        times[name]["color"].append(timed([walk, mode, "color", "1"]))

print(f"load average (1 min): {load_before:.2f} before, {os.getloadavg()[0]:.2f} after")
print(f"{'workload':34s} {'program':>8s} {'fastest':>8s} {'median':>8s} {'cpu':>7s}")
for name, runs in times.items():
    walls = {program: [wall for wall, _ in runs[program]] for program in programs}
    for program in programs:
        cpus = [cpu for _, cpu in runs[program]]
        print(f"{name:34s} {program:>8s} {min(walls[program]):7.3f}s "
              f"{statistics.median(walls[program]):7.3f}s {min(cpus):6.3f}s")
    fastest = min(walls["color"]) / min(walls["plain"])
    median = statistics.median(walls["color"]) / statistics.median(walls["plain"])
    print(f"{name:34s} {'color / plain':>16s} {fastest:5.2f}  {median:5.2f}  (fastest, median)")
PY
fi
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
