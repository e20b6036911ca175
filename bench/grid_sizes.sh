#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times 1991 Runs at 0.50 of the triangle counted at --size 500, 2000 and
# 8192 as fresh processes of chaosplane-render, with --threads 1 and
# --threads 2, all six taking turns: 7 runs each. Prints the fastest and the
# median run of each, its peak memory, and each size's time against the 500
# time of the same thread count. On a shared machine the neighbours only ever
# add time, so the fastest run is the figure.
#   bench/grid_sizes.sh [build-dir]   (default build/, which it builds first)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [[ $build == build ]]; then
  cmake --build build -j2 --target chaosplane-render >/dev/null
fi
python3 - "$build" <<'PY'
import os, statistics, subprocess, sys, time

render = os.path.join(sys.argv[1], "cli", "chaosplane-render")
triangle = ["--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10"]
sizes = (500, 2000, 8192)
threads = (1, 2)
rounds = 7


def timed(command):
    """Wall seconds and peak memory (MB) of one fresh process."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{command[0]} failed with status {status}")
    return wall, usage.ru_maxrss / 1024


load_before = os.getloadavg()[0]
runs = {(t, s): [] for t in threads for s in sizes}
for _ in range(rounds):
    for t in threads:
        for s in sizes:
            runs[(t, s)].append(timed([render] + triangle + [
                "--runs", "1991", "--size", str(s), "--threads", str(t)]))

print(f"load average (1 min): {load_before:.2f} before, {os.getloadavg()[0]:.2f} after")
print(f"{'threads':>7s} {'size':>5s} {'fastest':>8s} {'median':>8s} {'peak':>8s} "
      f"{'against 500 (fastest, median)':>30s}")
for t in threads:
    base = [wall for wall, _ in runs[(t, 500)]]
    for s in sizes:
        walls = [wall for wall, _ in runs[(t, s)]]
        peak = max(mb for _, mb in runs[(t, s)])
        print(f"{t:7d} {s:5d} {min(walls):7.3f}s {statistics.median(walls):7.3f}s "
              f"{peak:6.0f}MB {min(walls) / min(base):14.2f} "
              f"{statistics.median(walls) / statistics.median(base):6.2f}")
PY
