#!/usr/bin/env bash
# Sets everything up and runs the program's main job on one machine: the
# virtual printer quorvan-printer is started on loopback (free ports), the
# example settings are uploaded to it through the same code path as the
# window (quorvan-cli send --upload), FEED is pressed three times, and the
# ticket pictures are listed. Runs unattended and ends by itself.
# Any arguments are passed to quorvan-cli instead (e.g. "steps --test").
# QUORVAN_BUILD_DIR=DIR uses an existing native build instead of building.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVAN_BUILD_DIR:-}
if [ -z "$build" ]; then
  scripts/setup.sh
  scripts/build.sh linux >/dev/null
  build=build/linux
fi
cli=$build/src/cli/quorvan-cli
printer=$build/tools/printer/quorvan-printer
if (($#)); then
  exec "$cli" "$@"
fi

demo=$build/printer-demo
rm -rf "$demo"
mkdir -p "$demo"
log=$demo/printer.log

echo "== quorvan-printer: a virtual queue-ticket printer on 127.0.0.1"
"$printer" --listen 127.0.0.1:0 --control 0 --out "$demo/slips" --port-file "$demo/ports" >"$log" 2>&1 &
pid=$!
# Whatever happens below, the printer started here does not outlive the job.
trap 'kill "$pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$demo/ports" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$log"
    exit 1
  fi
  sleep 0.1
done
port=$(awk '$1 == "print" { print $2 }' "$demo/ports")
head -n 2 "$log"

config=${QUORVAN_CONFIG:-examples/fendral.json}
settings=$demo/fendral.json
sed -E 's/"host": *"[^"]*"/"host": "127.0.0.1"/; s/"port": *[0-9]+/"port": '"$port"'/' "$config" >"$settings"
echo
echo "== quorvan-cli send --upload   ($config, printer at 127.0.0.1:$port)"
"$cli" send --config "$settings" --upload

echo
echo "== FEED × 3"
"$printer" feed --count 3 --port-file "$demo/ports"
"$printer" stop --port-file "$demo/ports" >/dev/null
wait "$pid" || true
trap - EXIT

echo
echo "== the printer's log"
cat "$log"
echo
echo "Ticket pictures (one PNG per cut, with a .txt transcript beside it):"
for f in "$demo"/slips/phieu-*.png; do
  echo "  $PWD/$f"
done
