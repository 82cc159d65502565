#!/usr/bin/env bash
# Sets everything up, builds both flavours and runs every test: the native
# suite, then the Windows suite under Wine (with a virtual display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

echo "== native build and tests"
scripts/build.sh linux
ctest --preset linux

echo "== Windows build and tests (under Wine)"
scripts/build.sh windows
export WINEPREFIX=${WINEPREFIX:-$PWD/build/windows/wineprefix}
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --preset windows
echo "== all tests passed"
