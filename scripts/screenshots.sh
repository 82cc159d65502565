#!/usr/bin/env bash
# Screenshots of the main window under Wine and Xvfb: one per model state
# (no model chosen, Model Pelo, Model Sira, Model Tuvo) at 96 DPI, Model Pelo
# at 144 DPI, and an upload while it waits for a printer that does not answer
# and after a refused connection (both on loopback). Each state is set by a
# settings file written beside a copy of quorvan.exe; buttons are clicked by
# quorvan-probe. The pictures go to build/screenshots/.
#
#   scripts/screenshots.sh            build the windows flavour, then shoot
#   BUILD_DIR=build/x scripts/screenshots.sh   use another build folder
#   WAIT=15 scripts/screenshots.sh    seconds to let each window come up
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-build/windows}
out=$root/build/screenshots
wait_s=${WAIT:-10}

for tool in xvfb-run import wine; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset windows -B "$build"
fi
cmake --build "$build" -j2 --target quorvan quorvan-probe
build=$(cd "$build" && pwd)

exe=$(find "$build" -name quorvan.exe -path '*src/win/*' | head -n1)
probe=$(find "$build" -name quorvan-probe.exe | head -n1)
[ -n "$exe" ] && [ -n "$probe" ] || { echo "screenshots: quorvan.exe or quorvan-probe.exe was not built" >&2; exit 1; }

stage=$out/stage
mkdir -p "$stage"
cp "$exe" "$stage/quorvan.exe"
cp "$probe" "$stage/quorvan-probe.exe"

# A prefix of its own, so the DPI setting never reaches the test prefix.
export WINEPREFIX=${SHOTS_WINEPREFIX:-$build/wineprefix-shots}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi

set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
      /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w || true
}

# settings <modelSet> <brand> <mode> [port]: a settings file with a sample
# ticket; with a port, the printer is on the LAN at 127.0.0.1:port.
settings() {
  local conn='"connType": "spool", "host": "192.168.1.100",'
  [ -n "${4:-}" ] && conn='"connType": "tcp", "host": "127.0.0.1", "port": '"$4"','
  cat >"$stage/fendral.json" <<EOF
{
  $conn
  "mode": $3,
  "lines": [
    {"text": "PHÒNG KHÁM ĐA KHOA AN BÌNH", "font": "Arial", "pt": 16, "bold": true, "align": 1, "top": true},
    {"text": "Địa chỉ: 123 Đường ABC, Quận 1", "font": "Arial", "pt": 10, "align": 1, "top": true},
    {"text": "Vui lòng chờ đến lượt của mình", "font": "Arial", "pt": 10.5, "align": 1, "top": false},
    {"text": "Xin cảm ơn Quý khách!", "font": "Arial", "pt": 12, "bold": true, "align": 1, "top": false}
  ],
  "qr": "https://example.vn",
  "modelSet": $1,
  "brand": $2,
  "version": 4
}
EOF
}

# shoot <name> <desktop size> [button seconds]: runs the program on a Wine
# desktop of that size inside a fresh Xvfb screen and saves the screen; with
# a button, clicks it once the window is up and waits the seconds first.
shoot() {
  local name=$1 size=$2 button=${3:-} after=${4:-0}
  local w=${size%x*} h=${size#*x}
  xvfb-run -a -s "-screen 0 ${w}x${h}x24" bash -c '
    wine explorer /desktop=quorvan,'"$size"' "'"$stage"'/quorvan.exe" >/dev/null 2>&1 &
    sleep '"$wait_s"'
    if [ -n "'"$button"'" ]; then
      # On the same Wine desktop, or the program'"'"'s window is not found.
      wine explorer /desktop=quorvan,'"$size"' "'"$stage"'/quorvan-probe.exe" click '"$button"' >/dev/null 2>&1
      sleep '"$after"'
    fi
    import -window root "'"$out/$name.png"'"
    wineserver -k >/dev/null 2>&1 || true
  '
  echo "screenshots: $out/$name.png"
}

# A printer on loopback that never answers: a listener whose queue is full,
# so a further connection attempt hangs. Prints its port, then holds it for
# a minute.
silent_printer() {
  python3 -c '
import socket, sys, time
l = socket.socket()
l.bind(("127.0.0.1", 0))
l.listen(0)
port = l.getsockname()[1]
held = []
for _ in range(16):
    s = socket.socket()
    s.settimeout(0.2)
    try:
        s.connect(("127.0.0.1", port))
    except OSError:
        break
    held.append(s)
print(port, flush=True)
time.sleep(60)
' &
}

# A loopback port nothing listens on.
closed_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

set_dpi 96
settings false 0 0 && shoot 96dpi-0-no-model 1280x960
settings true 0 0 && shoot 96dpi-1-pelo 1280x960
settings true 0 1 && shoot 96dpi-1-pelo-printer-text 1280x960
settings true 1 0 && shoot 96dpi-2-sira 1280x960
settings true 2 0 && shoot 96dpi-3-tuvo 1280x960

set_dpi 144
settings true 0 0 && shoot 144dpi-1-pelo 1920x1440
set_dpi 96

# Upload (button 129) to a printer that does not answer: the job runs for the
# link's 4 seconds, then the error shows.
exec 3< <(silent_printer)
read -r port <&3
settings true 0 0 "$port" && shoot 96dpi-job-running 1280x960 129 1
settings true 2 0 "$(closed_port)" && shoot 96dpi-job-error 1280x960 129 2
exec 3<&-

rm -rf "$stage"
