#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layer rule, two ways: every quoted include of a layer's header in the
# sources points down the arrows (core -> render -> files -> session -> ui,
# cli), and no include of core/internal/ comes from outside core, tests/core
# and bench; and the build refuses an include against the arrows. Each probe is
# "builds:<target>" or "fails:<target>"; a refused probe must fail because the
# header is not found, not for any other reason.
# Usage: layer_rules.sh <build dir> <source dir> <probe>...
set -uo pipefail
build=$1
source=$2
shift 2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

declare -A rank=([core]=0 [render]=1 [files]=2 [session]=3 [ui]=4 [cli]=4)
for layer in "${!rank[@]}"; do
  while IFS=: read -r file _ include; do
    included=$(sed -E 's/^#include "([a-z]+)\/.*/\1/' <<<"$include")
    [[ -v rank[$included] ]] || continue
    if ((rank[$included] > rank[$layer])) ||
      { ((rank[$included] == rank[$layer])) && [[ $included != "$layer" ]]; }; then
      fail "${file#"$source"/} includes a header of $included, against the layer arrows"
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "[a-z]*/' "$source/$layer")
done

# The walk's and the split sweep's internals stay behind core's headers: only
# core itself, its tests and the benchmarks include core/internal/.
while IFS= read -r file; do
  case ${file#"$source"/} in
  core/* | tests/core/* | bench/*) ;;
  *) fail "${file#"$source"/} includes core/internal/, which only core, tests/core and bench may" ;;
  esac
done < <(for dir in core render files session ui cli tests bench; do
  [[ -d $source/$dir ]] && grep -rl --include='*.h' --include='*.cpp' '^#include "core/internal/' "$source/$dir"
done)

for probe in "$@"; do
  expect=${probe%%:*}
  target=${probe#*:}
  output=$(cmake --build "$build" --target "$target" 2>&1)
  status=$?
  if [[ $expect == builds ]]; then
    ((status == 0)) || fail "$target should build:"$'\n'"$output"
  elif ((status == 0)); then
    fail "$target built, but its include goes against the layer arrows"
  elif ! grep -q "No such file or directory" <<<"$output"; then
    fail "$target failed for another reason than the missing header:"$'\n'"$output"
  fi
done

if ((failures > 0)); then
  exit 1
fi
echo "layer_rules: the sources and $# probes keep the layer arrows"
