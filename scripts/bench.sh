#!/usr/bin/env bash
# Builds the native flavour and runs every benchmark (Release build).
# Extra arguments go to each benchmark binary (e.g. --benchmark_filter=Preview).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh linux >/dev/null
status=0
for b in build/linux/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@" || status=1
done
exit $status
