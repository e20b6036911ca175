#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times large recipes as fresh processes of chaosplane-render: the refusal of
# a 256 MB recipe (one list of 134 M numbers) and of a 40 MB one (21 M), and
# the replay of a million actions. Prints the fastest of 5 runs of each with
# the median and the largest peak resident memory beside.
#   bench/recipe_limits.sh [build-dir]   (default build/, which it builds first)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
[[ $build == build ]] && script/build >/dev/null
exec python3 - "$build" <<'PY'
import os, statistics, subprocess, sys, tempfile, time

build = sys.argv[1]
render = os.path.join(build, "cli", "chaosplane-render")
head = '{"format": "chaosplane-recipe", "version": 1, "actions": [\n'

def weights(path, millions):
    with open(path, "w") as out:
        out.write(head + '{"action": "weights", "weights": [')
        piece = "1," * 1000000
        for _ in range(millions - 1):
            out.write(piece)
        out.write("1," * 999999 + "1]}]}\n")

def actions(path):
    settings = ['{"action": "from", "value": 0.5},\n', '{"action": "to", "value": 0.5},\n',
                '{"action": "step", "value": 0.01},\n']
    with open(path, "w") as out:
        out.write(head + '{"action": "vertex", "x": 250, "y": 10},\n')
        out.write('{"action": "vertex", "x": 10, "y": 490},\n{"action": "vertex", "x": 490, "y": 490},\n')
        for i in range(1000000 - 4):
            out.write(settings[i % 3])
        out.write('{"action": "run"}\n]}\n')

def timed(command, wanted):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != wanted:
        sys.exit(f"{command} ended with {os.waitstatus_to_exitcode(status)}, not {wanted}")
    return wall, usage.ru_maxrss

with tempfile.TemporaryDirectory() as scratch:
    cases = []
    for name, millions in (("256 MB list refused", 134), ("40 MB list refused", 21)):
        path = os.path.join(scratch, f"{millions}.json")
        weights(path, millions)
        cases.append((name, path, 2))
    path = os.path.join(scratch, "actions.json")
    actions(path)
    cases.append(("1 M actions replayed", path, 0))
    picture = os.path.join(scratch, "p.png")
    for name, path, wanted in cases:
        runs = [timed([render, "--replay", path, "--output", picture], wanted) for _ in range(5)]
        walls = [wall for wall, _ in runs]
        print(f"{name}: fastest {min(walls):.3f} s (median {statistics.median(walls):.3f} s), "
              f"peak {max(rss for _, rss in runs) / 1024:.0f} MiB")
PY
