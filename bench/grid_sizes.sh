#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times 1991 Runs at 0.50 of the triangle counted at --size 500, 2000 and
# 8192 as fresh processes of chaosplane-render, with --threads 1 and
# --threads 2, all six taking turns: 7 runs each. Prints the fastest and the
# median run of each, the system time of those two runs, its peak memory, and
# each size's time against the 500 time of the same thread count. System time
# is the kernel's, mostly faulting in fresh memory, which on a virtual machine
# can cost more than the walk itself. On a shared machine the neighbours only
# ever add time, so the fastest run is the figure.
#   bench/grid_sizes.sh [build-dir]   (default build/, which it builds first)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [[ $build == build ]]; then
  cmake --build build -j2 --target chaosplane-render >/dev/null
fi
python3 - "$build" <<'PY'
import os, statistics, sys

sys.path.insert(0, "bench")
from fresh_process import run_timed

render = os.path.join(sys.argv[1], "cli", "chaosplane-render")
triangle = ["--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10"]
sizes = (500, 2000, 8192)
threads = (1, 2)
rounds = 7


def timed(command):
    """Wall seconds, system seconds and peak memory (MB) of one fresh process."""
    wall, usage = run_timed(command)
    return wall, usage.ru_stime, usage.ru_maxrss / 1024


load_before = os.getloadavg()[0]
runs = {(t, s): [] for t in threads for s in sizes}
for _ in range(rounds):
    for t in threads:
        for s in sizes:
            runs[(t, s)].append(timed([render] + triangle + [
                "--runs", "1991", "--size", str(s), "--threads", str(t)]))

print(f"load average (1 min): {load_before:.2f} before, {os.getloadavg()[0]:.2f} after")
print(f"{'threads':>7s} {'size':>5s} {'fastest':>8s} {'median':>8s} {'sys (both)':>15s} "
      f"{'peak':>8s} {'against 500 (fastest, median)':>30s}")
for t in threads:
    base = [wall for wall, _, _ in runs[(t, 500)]]
    for s in sizes:
        ordered = sorted(runs[(t, s)])
        walls = [wall for wall, _, _ in ordered]
        fastest_sys, median_sys = ordered[0][1], ordered[len(ordered) // 2][1]
        peak = max(mb for _, _, mb in ordered)
        print(f"{t:7d} {s:5d} {walls[0]:7.3f}s {statistics.median(walls):7.3f}s "
              f"{fastest_sys:6.3f}s/{median_sys:6.3f}s {peak:6.0f}MB "
              f"{walls[0] / min(base):14.2f} "
              f"{statistics.median(walls) / statistics.median(base):6.2f}")
PY
