#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 600).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Targets (default all): settings encode normaliser qr logo png_logo
# jpeg_logo bmp_logo programmes printer printer_state typed_numbers. FUZZ_JOBS targets run at a time (default 2), niced.
# QUORVAN_FUZZ_BUILD=DIR builds in DIR instead of build/fuzz.
#
# Each target starts from its checked-in seeds (fuzz/corpus/TARGET, never
# written) and keeps what it learns in DIR/corpus/TARGET for the next run. A
# finding (crash, broken property, leak, time-out over 20 s for one input)
# is written to DIR/findings/TARGET/ and the script fails, naming it: mend
# the defect, then add the input to fuzz/corpus/TARGET/ under a name that
# says what it was, so the corpus replay tests keep it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(settings encode normaliser qr logo png_logo jpeg_logo bmp_logo programmes printer printer_state typed_numbers)
fi
jobs=${FUZZ_JOBS:-2}
build=${QUORVAN_FUZZ_BUILD:-build/fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset fuzz -B "$build" >/dev/null
fi
cmake --build "$build" --target fuzzers

symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
if [ -n "$symbolizer" ]; then
  export ASAN_SYMBOLIZER_PATH=$(readlink -f "$symbolizer")
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Inputs the programmes or the printer take in one piece can be large.
maxLen() {
  case $1 in
    logo | png_logo | jpeg_logo | bmp_logo | printer | printer_state) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

run() {
  local t=$1
  local work=$build/corpus/$t findings=$build/findings/$t log=$build/fuzz-$t.log
  mkdir -p "$work" "$findings"
  if nice -n 10 "$build/fuzz/fuzz_$t" "$work" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -max_len="$(maxLen "$t")" -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1; then
    echo "fuzz $t: ${seconds} s, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs, no finding"
  else
    echo "fuzz $t: FINDING after $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') inputs; see $log and $findings/"
    grep -m1 -E 'ERROR|property failed|runtime error|deadly signal|timeout' "$log" || true
    return 1
  fi
}

status=0
pids=()
for t in "${targets[@]}"; do
  if [ ! -d "fuzz/corpus/$t" ]; then
    echo "fuzz.sh: no target $t" >&2
    exit 2
  fi
  run "$t" &
  pids+=($!)
  if ((${#pids[@]} >= jobs)); then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do
  wait "$p" || status=1
done
exit $status
