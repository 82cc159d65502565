#!/usr/bin/env bash
# Four "quorvan-cli config --save" loops on one settings file at the same
# time (the window and a scheduled command, or two commands), with a reader
# looking at the file all along. Every save writes a temporary file of its
# own, so the file must keep the user's values throughout, whole at every
# moment, with nothing left beside it.
#   concurrent_save.sh ROUNDS CLI WORK
# The test suite runs a few rounds; run it by hand with 200 or more.
set -uo pipefail
rounds=$1
cli=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2

printf '{"host": "10.9.8.7", "port": 9101, "modelSet": true, "brand": 2, "start": "A-015"}' >fendral.json
"$cli" config --config fendral.json --save 2>/dev/null || { echo "FAIL: first save" >&2; exit 1; }
cp fendral.json want.json
mkdir logs

for w in 1 2 3 4; do
  (
    for ((r = 0; r < rounds; r++)); do
      "$cli" config --config fendral.json --save 2>>"logs/err$w" || echo "round $r failed" >>"logs/fail$w"
    done
  ) &
done
writers=$(jobs -p)

bad=0
reads=0
while kill -0 $writers 2>/dev/null; do
  if ! cmp -s fendral.json want.json; then
    bad=$((bad + 1))
    cp fendral.json "logs/seen$bad" 2>/dev/null
  fi
  reads=$((reads + 1))
done
wait

status=0
if ((bad > 0)); then
  echo "FAIL: the reader saw $bad files other than the user's (see $work/logs/seen*)" >&2
  status=1
fi
if cat logs/fail* 2>/dev/null | grep -q .; then
  echo "FAIL: saves failed: $(cat logs/fail* | head -3); $(cat logs/err* | grep -v 'saved to' | head -3)" >&2
  status=1
fi
cmp -s fendral.json want.json || { echo "FAIL: the file lost the user's values" >&2; status=1; }
left=$(ls -A | grep -vx 'fendral.json\|want.json\|logs')
[ -z "$left" ] || { echo "FAIL: left beside the file: $left" >&2; status=1; }
((status == 0)) && echo "ok: 4 × $rounds saves, $reads reads, the file whole and unchanged throughout"
exit $status
