#!/usr/bin/env bash
# Sets everything up and runs the program's main job: quorvan-cli shows the
# settings it would use, repaired and migrated, exactly as they are saved.
# Any arguments are passed to quorvan-cli instead (e.g. "steps --test").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh linux >/dev/null
cli=build/linux/src/cli/quorvan-cli
if (($#)); then
  exec "$cli" "$@"
fi
config=${QUORVAN_CONFIG:-examples/fendral.json}
echo "== quorvan-cli config --config $config"
"$cli" config --config "$config"
echo
