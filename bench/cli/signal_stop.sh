#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times how soon chaosplane-render ends after SIGTERM while a stand-in for
# ffmpeg, which ignores SIGTERM, stalls in each phase of a video: the trial
# encode, the frames, and the wait for its exit after the last frame. Fresh
# processes, 7 a phase; prints the fastest, the median and the slowest
# seconds from the signal to the renderer's end, and its exit status.
#   bench/cli/signal_stop.sh [build-dir]   (default build/, which it builds first)
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
[[ $build == build ]] && script/build >/dev/null
exec python3 - "$build" <<'PY'
import os, signal, statistics, subprocess, sys, tempfile, time

render = os.path.abspath(os.path.join(sys.argv[1], "cli", "chaosplane-render"))
stuck = 'touch "$reached"; trap "" TERM; sleep 60'
phases = {
    "trial encode": (stuck, "cat >/dev/null"),
    "frames": ("exit 0", stuck),
    "wait for exit": ("exit 0", "cat >/dev/null; echo video >&3; " + stuck),
}

def once(trial, real):
    with tempfile.TemporaryDirectory() as scratch:
        reached = os.path.join(scratch, "reached")
        ffmpeg = os.path.join(scratch, "ffmpeg")
        with open(ffmpeg, "w") as script:
            script.write(f"#!/bin/sh\nreached='{reached}'\n"
                         f'case " $* " in *" pipe:0 "*) {real};; *) {trial};; esac\nexit 0\n')
        os.chmod(ffmpeg, 0o700)
        env = dict(os.environ, PATH=scratch + ":/usr/bin:/bin", CHAOSPLANE_FFMPEG_TIMEOUT="60")
        child = subprocess.Popen(
            [render, "--vertex", "10,490", "--vertex", "490,490", "--vertex", "250,10",
             "--from", "0.50", "--to", "0.60", "--step", "0.01",
             "--video", os.path.join(scratch, "v.mp4")],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not os.path.exists(reached):
            time.sleep(0.005)
        start = time.monotonic()
        child.send_signal(signal.SIGTERM)
        status = child.wait()
        return time.monotonic() - start, status

for phase, (trial, real) in phases.items():
    runs = [once(trial, real) for _ in range(7)]
    seconds = sorted(run[0] for run in runs)
    statuses = sorted({128 - run[1] if run[1] < 0 else run[1] for run in runs})
    print(f"{phase:14s} fastest {seconds[0]:.2f} s  median {statistics.median(seconds):.2f} s"
          f"  slowest {seconds[-1]:.2f} s  exit {','.join(map(str, statuses))}")
PY
