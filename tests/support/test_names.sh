#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every ctest name is the same from one build to the next: none holds a
# parametrised case's printed value (which can show the bytes of a heap
# address), so each is only letters, digits and "_./-", and none is there twice.
# Usage: test_names.sh <build dir>
set -euo pipefail
names=$(cd "$1" && ctest -N | sed -nE 's/^ *Test +#[0-9]+: //p')
if [[ -z $names ]]; then
  echo "FAIL: ctest lists no tests in $1" >&2
  exit 1
fi
unstable=$(grep -E '[^A-Za-z0-9_./-]' <<<"$names" || true)
twice=$(sort <<<"$names" | uniq -d)
if [[ -n $unstable || -n $twice ]]; then
  [[ -z $unstable ]] || printf 'FAIL: a name with a printed value: %s\n' $'\n'"$unstable" >&2
  [[ -z $twice ]] || printf 'FAIL: a name listed twice: %s\n' $'\n'"$twice" >&2
  exit 1
fi
echo "$(wc -l <<<"$names") test names, each plain and once"
