#!/usr/bin/env bash
# Sets everything up, builds every flavour and runs every test: the native
# suite, the Windows suite under Wine (with a virtual display), the release
# packages (built from those two builds and checked: lintian, the checksums,
# the .deb built a second time elsewhere, the installer under Wine), the native suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzz target
# (FUZZ_SECONDS each, default 30; 0 skips them). scripts/fuzz.sh runs the
# fuzz targets longer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Every flavour is built with the project's warnings as errors.
export QUORVAN_WERROR=ON

echo "== native build and tests"
scripts/build.sh linux
ctest --preset linux

echo "== Windows build and tests (under Wine)"
scripts/build.sh windows
export WINEPREFIX=${WINEPREFIX:-$PWD/build/windows/wineprefix}
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --preset windows

echo "== release packages: built from the two Release builds above, then checked (lintian, checksums, the"
echo "   .deb built a second time elsewhere, the installer under Wine)"
scripts/package.sh
cmake --build --preset windows --target quorvan-probe
xvfb-run -a -s "-screen 0 1920x1200x24" python3 tests/package/check_packages.py build/package

echo "== sanitizer build and tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
scripts/build.sh asan
ctest --preset asan

fuzzSeconds=${FUZZ_SECONDS:-30}
if ((fuzzSeconds > 0)); then
  echo "== fuzz targets, ${fuzzSeconds} s each"
  scripts/fuzz.sh "$fuzzSeconds"
fi
echo "== all tests passed"
