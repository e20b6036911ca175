#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times chaosplane-render from the Release tree: what start-up and writing the
# picture and the grid add to a sweep, and a full sweep through the program
# against the engine benchmark's full sweep. Prints medians.
#   bench/cli/render.sh [build-dir]   (default build/, which it builds first)
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
[[ $build == build ]] && script/build >/dev/null
exec python3 - "$build" <<'PY'
import json, os, statistics, subprocess, sys, tempfile, time

build = sys.argv[1]
program = os.path.join(build, "cli", "chaosplane-render")
engine_bench = os.path.join(build, "bench", "engine_bench")
triangle = ["--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10"]
full = ["--from", "0.01", "--to", "2.00", "--step", "0.001"]
work = tempfile.mkdtemp(prefix="render-bench-")
png, npy, csv = (os.path.join(work, name) for name in ("p.png", "g.npy", "g.csv"))


def run_ms(arguments):
    """Wall time of one run of the program; None runs /bin/true instead."""
    command = ["/bin/true"] if arguments is None else [program] + arguments
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - start) * 1000


def engine_full_sweep_ms():
    """One engine benchmark run: the mean of its five full sweeps."""
    out = os.path.join(work, "engine.json")
    subprocess.run([engine_bench, "--benchmark_filter=BM_FullSweep", f"--benchmark_out={out}",
                    "--benchmark_out_format=json"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return json.load(open(out))["benchmarks"][0]["real_time"]


# The variants take turns round by round, so that a change in the machine's
# load falls on all of them alike; each figure is a median over the rounds.
cheap = {
    "spawn": None,
    "idle": ["--from", "0.6", "--to", "0.5"],
    "bare": triangle,
    "npy": triangle + ["--output", png, "--grid", npy],
    "csv": triangle + ["--output", png, "--grid", csv],
}
times = {name: [] for name in cheap}
for _ in range(41):
    for name, arguments in cheap.items():
        times[name].append(run_ms(arguments))
spawn, idle, bare, with_npy, with_csv = (statistics.median(times[name]) for name in cheap)

engine_runs, program_runs = [], []
for _ in range(5):
    engine_runs.append(engine_full_sweep_ms())
    program_runs.append(run_ms(triangle + full + ["--output", png, "--grid", npy]))
engine = statistics.median(engine_runs)
program_full = statistics.median(program_runs)
one_pass = engine / 1991

print(f"starting /bin/true (the floor):      {spawn:6.1f} ms")
print(f"start-up, no pass, no files:         {idle:6.1f} ms")
print(f"one pass, no files:                  {bare:6.1f} ms")
print(f"one pass, PNG + .npy grid:           {with_npy:6.1f} ms  (files add {with_npy - bare:.1f} ms)")
print(f"one pass, PNG + .csv grid:           {with_csv:6.1f} ms  (files add {with_csv - bare:.1f} ms)")
print(f"engine's one pass (full sweep/1991): {one_pass:6.1f} ms")
print(f"overhead over the engine's sweep:    {with_npy - one_pass:6.1f} ms (.npy), "
      f"{with_csv - one_pass:.1f} ms (.csv)")
print(f"full sweep, engine benchmark:        {engine:6.0f} ms")
print(f"full sweep, program + PNG + .npy:    {program_full:6.0f} ms  "
      f"(ratio {program_full / engine:.3f}, difference {program_full - engine:+.0f} ms)")
for path in (png, npy, csv, os.path.join(work, "engine.json")):
    if os.path.exists(path):
        os.remove(path)
os.rmdir(work)
PY
