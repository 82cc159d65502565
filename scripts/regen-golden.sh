#!/usr/bin/env bash
# Rewrites the golden head and foot rasters (tests/data/render/golden/*.png)
# from the native build, after a deliberate change to the fonts or the ticket
# layout. Look at the pictures and read `git diff --stat` before committing.
#
#   scripts/regen-golden.sh            uses build/linux (configured if needed)
#   BUILD_DIR=build/x scripts/regen-golden.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/linux}
[ -f "$build/CMakeCache.txt" ] || cmake --preset linux -B "$build"
cmake --build "$build" -j2 --target test_render_golden
QUORVAN_UPDATE_GOLDEN=1 "$build/tests/render/test_render_golden" --gtest_filter='*Golden*'
"$build/tests/render/test_render_golden"
git status --short tests/data/render/golden
