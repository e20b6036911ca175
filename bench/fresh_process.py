# SPDX-License-Identifier: MIT
"""One fresh process timed from outside, for the bench scripts."""
import os
import subprocess
import sys
import time


def run_timed(command):
    """Wall seconds and the resource usage of one fresh process of command.
    Ends the script when the process fails."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{command[0]} failed with status {status}")
    return wall, usage


def wall_and_cpu(command):
    """Wall and CPU seconds of one fresh process of command."""
    wall, usage = run_timed(command)
    return wall, usage.ru_utime + usage.ru_stime
