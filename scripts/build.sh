#!/usr/bin/env bash
# Configures and builds one flavour: linux (default), windows or asan.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-linux}
if [ ! -f "build/$preset/CMakeCache.txt" ]; then
  cmake --preset "$preset"
fi
cmake --build --preset "$preset"
