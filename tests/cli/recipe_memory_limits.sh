#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Large recipes replayed by the real renderer under address-space limits: a
# long recipe replays, a list past its limit is refused at once in little
# memory, and a lack of memory is told, naming what, with exit 1. The inputs
# are made here, at run time.
# Usage: recipe_memory_limits.sh <chaosplane-render>
set -euo pipefail
program=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if [[ $(ldd "$program") == *libasan* ]]; then
  echo "SKIP: AddressSanitizer needs more address space than the limits tried"
  exit 0
fi

# The inputs: a recipe of a million cheap actions (three vertices, settings,
# a run), and single weights lists of 1 M, 21 M and 134 M numbers (2, 40 and
# 256 MB of text).
python3 - "$scratch" <<'PYTHON'
import sys
scratch = sys.argv[1]
head = '{"format": "chaosplane-recipe", "version": 1, "actions": [\n'
with open(scratch + "/actions.json", "w") as out:
    out.write(head)
    out.write('{"action": "vertex", "x": 250, "y": 10},\n{"action": "vertex", "x": 10, "y": 490},\n')
    out.write('{"action": "vertex", "x": 490, "y": 490},\n')
    settings = ['{"action": "from", "value": 0.5},\n', '{"action": "to", "value": 0.5},\n',
                '{"action": "step", "value": 0.01},\n']
    for i in range(1000000 - 4):
        out.write(settings[i % 3])
    out.write('{"action": "run"}\n]}\n')
for name, count in (("million", 1000000), ("mid", 21000000), ("large", 134000000)):
    with open(scratch + "/" + name + ".json", "w") as out:
        out.write(head + '{"action": "weights", "weights": [')
        piece = "1," * 1000000
        for _ in range(count // 1000000 - 1):
            out.write(piece)
        out.write("1," * 999999 + "1]}]}\n")
PYTHON

# One row: the input, the limit in MB, the exit status and the message wanted
# (an extended regular expression; empty: nothing said), and the most
# seconds the run may take.
check() {
  local input=$1 megabytes=$2 status=$3 pattern=$4 seconds=$5
  local name="$input under $megabytes MB"
  local start end got=0
  rm -f "$scratch/p.png"
  start=$(date +%s%N)
  timeout -s KILL "$seconds" prlimit --as=$((megabytes * 1000 * 1000)) \
    "$program" --replay "$scratch/$input.json" --output "$scratch/p.png" \
    >"$scratch/out" 2>"$scratch/err" || got=$?
  end=$(date +%s%N)
  if ((got == 137)); then
    fail "$name: still running after $seconds s"
    return
  fi
  ((got == status)) || fail "$name: exit $got, wanted $status: $(head -c 300 "$scratch/err")"
  if [[ -z $pattern ]]; then
    [[ ! -s $scratch/err ]] || fail "$name: said '$(head -c 300 "$scratch/err")'"
  else
    grep -qE "$pattern" "$scratch/err" || fail "$name: said '$(head -c 300 "$scratch/err")'"
  fi
  if ((status != 0)) && [[ -e $scratch/p.png ]]; then
    fail "$name: wrote a picture although it failed"
  fi
  echo "ok: $name: exit $got in $(((end - start) / 1000000)) ms"
}

refused='^chaosplane-render: --replay .*: recipe action 1 \(weights\) "weights" must be a list of at most 100 whole numbers'
no_room='^chaosplane-render: out of memory: no room for '
check actions 200 0 '' 120
[[ -s $scratch/p.png ]] || fail "actions under 200 MB: no picture"
check actions 30 1 "$no_room" 120
check million 100 2 "$refused" 10
check large 100 2 "$refused" 2
for megabytes in 30 60 300 1300; do
  check mid "$megabytes" 2 "$refused" 10
done

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
