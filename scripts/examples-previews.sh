#!/usr/bin/env bash
# Draws the preview of every ready-made design in examples/ into
# docs/examples/NAME.png, as `quorvan-cli preview` (the window's preview)
# shows it natively, at a fixed date so that an unchanged design gives the
# same picture. The README and the guide (docs/huong-dan.md) show them. Run
# it after changing a design, the fonts or the ticket layout, and look at the
# pictures before committing them. examples/fendral.json, the settings of
# the demo (scripts/run.sh), is not one of the designs.
#
#   scripts/examples-previews.sh            uses build/linux (configured if needed)
#   BUILD_DIR=build/x scripts/examples-previews.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/linux}
[ -f "$build/CMakeCache.txt" ] || cmake --preset linux -B "$build"
cmake --build "$build" -j2 --target quorvan-cli
out=docs/examples
mkdir -p "$out"
# A design's logo path leads from its own folder (examples/logos/…).
for design in examples/*.json; do
  name=$(basename "$design" .json)
  [ "$name" = fendral ] && continue
  "$build/src/cli/quorvan-cli" preview --config "$design" --now 2026-03-02T07:30 -o "$out/$name.png"
done
git status --short "$out"
