#!/usr/bin/env bash
# Sets everything up and runs the program's main job on one machine: the
# virtual printer quorvan-printer is started on loopback (free ports), the
# example settings are uploaded to it, FEED is pressed three times, and the
# ticket pictures are listed.
#
# With a display (DISPLAY set), the upload is made by the window program
# quorvan.exe under Wine: its "NẠP LÊN MÁY IN" button is pressed for you,
# and the window stays open on the virtual printer until you close it.
# Without one (or with QUORVAN_DEMO=cli), quorvan-cli send --upload makes
# it through the same code path, and the script runs unattended.
# Any arguments are passed to quorvan-cli instead (e.g. "steps --test").
# QUORVAN_BUILD_DIR=DIR uses an existing native build instead of building.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/wine.sh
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

window=
if [ -n "${DISPLAY:-}" ] && [ "${QUORVAN_DEMO:-window}" != cli ]; then
  echo
  echo "== quorvan.exe under Wine   ($config, printer at 127.0.0.1:$port)"
  winBuild=${QUORVAN_WIN_BUILD_DIR:-build/windows}
  # The program reads and saves the settings file beside it.
  stage=$demo/window
  stage_window "$winBuild" "$stage" >/dev/null
  cp "$settings" "$stage/fendral.json"
  wine_prefix "${WINEPREFIX:-$PWD/$winBuild/wineprefix}"
  wine "$stage/quorvan.exe" >"$demo/window.log" 2>&1 &
  window=$!
  trap 'kill "$pid" 2>/dev/null || true; kill "$window" 2>/dev/null || true' EXIT
  # Press "NẠP LÊN MÁY IN" (button 129) as soon as the window is there,
  # then wait for the printer to report the programme.
  pressed=
  for _ in $(seq 600); do
    if [ -z "$pressed" ] && wine "$stage/quorvan-probe.exe" click 129 >/dev/null 2>&1; then
      pressed=yes
      echo "NẠP LÊN MÁY IN pressed in the window"
    fi
    grep -q 'numbering mode on' "$log" && break
    kill -0 "$window" 2>/dev/null || break
    sleep 0.5
  done
  if ! grep -q 'numbering mode on' "$log"; then
    echo "run.sh: the window did not program the virtual printer (see the window's status line)" >&2
    exit 1
  fi
else
  echo
  echo "== quorvan-cli send --upload   ($config, printer at 127.0.0.1:$port)"
  "$cli" send --config "$settings" --upload
fi

echo
echo "== FEED × 3"
"$printer" feed --count 3 --port-file "$demo/ports"
if [ -n "$window" ]; then
  echo
  echo "The window stays open on the virtual printer: try another upload, a test"
  echo "ticket or the encoding test (pictures in $demo/slips). Close it to end."
  wait "$window" || true
fi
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
