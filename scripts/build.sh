#!/usr/bin/env bash
# Configures and builds one flavour: linux (default), windows or asan.
# QUORVAN_WERROR=ON in the environment makes the project's warnings errors
# (scripts/test.sh, and so CI, sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-linux}
werror=${QUORVAN_WERROR:-OFF}
if [ ! -f "build/$preset/CMakeCache.txt" ]; then
  cmake --preset "$preset" -DQUORVAN_WERROR="$werror"
elif ! grep -qx "QUORVAN_WERROR:BOOL=$werror" "build/$preset/CMakeCache.txt"; then
  cmake --preset "$preset" -DQUORVAN_WERROR="$werror" >/dev/null
fi
cmake --build --preset "$preset"
