#!/usr/bin/env bash
# Screenshots of the main window under Wine and Xvfb, each on a Wine desktop
# of a screen's size at a DPI:
#   - every model state (no model chosen, Model Pelo in both print kinds,
#     Model Sira, Model Tuvo) at 96 DPI on 1280 × 960, Model Pelo at 144 DPI
#     on 1920 × 1440;
#   - the screens the window must fit: 1366 × 768 at 100 % (96 DPI),
#     1920 × 1080 at 150 % (144 DPI), and 1024 × 600, where the window stops
#     shrinking and scrolls;
#   - an upload while it waits for a printer that does not answer, and after
#     a refused connection (both on loopback);
#   - the notification area on a Wine desktop with a taskbar: the icon's
#     menu, and the balloon of a daily re-upload that failed (the lower part
#     of the screen, where they show);
#   - the pictures of the guide (guide-*.png): the system menu with its
#     design-file entries and recent files, the tooltip of "Kéo lùi giấy",
#     and two ready-made designs opened in the window, and the window before
#     a model is chosen. With GUIDE_DOCS=1 they are also copied into docs/,
#     where the guide shows them; GUIDE_ONLY=1 takes only these.
# Each state is set by a settings file written beside a copy of quorvan.exe;
# quorvan-probe starts it, waits for its window and clicks its buttons. The pictures go
# to build/screenshots/.
#
# With BEFORE=DIR (a folder holding an earlier quorvan.exe) both builds are
# also shot in every model state on 1920 × 1200 at 96 DPI, where the window
# fits, and the pictures compared: the number of pixels that differ is
# printed for each state (the preview shows no date, so that a minute
# passing does not count).
#
#   scripts/screenshots.sh            build the windows flavour, then shoot
#   BUILD_DIR=build/x scripts/screenshots.sh   use another build folder
#   BEFORE=build/before scripts/screenshots.sh  compare with an earlier build
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/wine.sh
root=$PWD
build=${BUILD_DIR:-build/windows}
out=$root/build/screenshots
before=${BEFORE:-}
[ -z "$before" ] || before=$(cd "$before" && pwd)

need_tools xvfb-run import compare wine || exit 1

stage=$out/stage
stage_window "$build" "$stage" || exit 1
build=$(cd "$build" && pwd)

# A prefix of its own, so the DPI setting never reaches the test prefix.
wine_prefix "${SHOTS_WINEPREFIX:-$build/wineprefix-shots}"

set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
      /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w || true
}

# settings <modelSet> <brand> <mode> [port [dateMode]]: a settings file with
# a sample ticket in $dir (default the stage); with a port, the printer is on
# the LAN at 127.0.0.1:port.
settings() {
  local conn='"connType": "spool", "host": "192.168.1.100",'
  [ -n "${4:-}" ] && conn='"connType": "tcp", "host": "127.0.0.1", "port": '"$4"','
  cat >"${dir:-$stage}/fendral.json" <<EOF
{
  $conn
  "mode": $3,
  "dateMode": ${5:-2},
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

# shoot <name> <desktop size> [button seconds]: runs the program of $dir
# (default the stage) on a Wine desktop of that size inside a fresh Xvfb
# screen and saves the screen once its window is up (quorvan-probe starts it
# and says when); with a button, clicks it and waits the seconds first.
shoot() {
  local name=$1 size=$2 button=${3:-} after=${4:-0} from=${dir:-$stage}
  local w=${size%x*} h=${size#*x}
  rm -f "$stage/ready"
  xvfb-run -a -s "-screen 0 ${w}x${h}x24" bash -c '
    wine explorer /desktop=quorvan,'"$size"' "'"$stage"'/quorvan-probe.exe" show \
      "$(winepath -w "'"$from"'/quorvan.exe")" QuorvanWnd "$(winepath -w "'"$stage"'/ready")" >/dev/null 2>&1 &
    for _ in $(seq 900); do [ -f "'"$stage"'/ready" ] && break; sleep 0.1; done
    if [ -n "'"$button"'" ]; then
      # On the same Wine desktop, or the program'"'"'s window is not found.
      wine explorer /desktop=quorvan,'"$size"' "'"$stage"'/quorvan-probe.exe" click '"$button"' >/dev/null 2>&1
      sleep '"$after"'
    fi
    import -window root "'"$out/$name.png"'"
    wineserver -k >/dev/null 2>&1 || true
  '
  [ -f "$stage/ready" ] || echo "screenshots: $name: the window did not come up in 90 seconds" >&2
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
if [ -z "${GUIDE_ONLY:-}" ]; then
settings false 0 0 && shoot 96dpi-0-no-model 1280x960
settings true 0 0 && shoot 96dpi-1-pelo 1280x960
settings true 0 1 && shoot 96dpi-1-pelo-printer-text 1280x960
settings true 1 0 && shoot 96dpi-2-sira 1280x960
settings true 2 0 && shoot 96dpi-3-tuvo 1280x960
settings true 0 0 && shoot 96dpi-1366x768-pelo 1366x768
settings true 2 0 && shoot 96dpi-1366x768-tuvo 1366x768
settings true 0 1 && shoot 96dpi-1024x600-scrolls 1024x600

set_dpi 144
settings true 0 0 && shoot 144dpi-1-pelo 1920x1440
settings true 0 0 && shoot 144dpi-1920x1080-pelo 1920x1080
settings true 2 0 && shoot 144dpi-1920x1080-tuvo 1920x1080
set_dpi 96

# Upload (button 129) to a printer that does not answer: the job runs for the
# link's 4 seconds, then the error shows.
exec 3< <(silent_printer)
read -r port <&3
settings true 0 0 "$port" && shoot 96dpi-job-running 1280x960 129 1
settings true 2 0 "$(closed_port)" && shoot 96dpi-job-error 1280x960 129 2
exec 3<&-

# tray_shots: the program on a Wine desktop named "shell", which has a
# taskbar and a notification area. The daily re-upload is due (last upload
# long ago) to a closed port: quorvan-probe sends the 30-second tick, the
# re-upload fails and its balloon shows; then, on a fresh start, the icon's
# menu. Only the lower part of the screen is kept.
tray_shot() {
  local name=$1 action=$2
  rm -f "$stage/ready"
  xvfb-run -a -s "-screen 0 1280x960x24" bash -c '
    desk="wine explorer /desktop=shell,1280x960"
    $desk "'"$stage"'/quorvan-probe.exe" show \
      "$(winepath -w "'"$stage"'/quorvan.exe")" QuorvanWnd "$(winepath -w "'"$stage"'/ready")" >/dev/null 2>&1 &
    for _ in $(seq 900); do [ -f "'"$stage"'/ready" ] && break; sleep 0.1; done
    sleep 1
    $desk "'"$stage"'/quorvan-probe.exe" '"$action"' >/dev/null 2>&1
    sleep 3
    import -window root -crop 1280x400+0+560 +repage "'"$out/$name.png"'"
    wineserver -k >/dev/null 2>&1 || true
  '
  echo "screenshots: $out/$name.png"
}
settings true 0 0 "$(closed_port)"
sed -i 's/"version": 4/"autoDaily": true, "lastUpload": "2000-01-01", "version": 4/' "$stage/fendral.json"
tray_shot 96dpi-tray-balloon tick
tray_shot 96dpi-tray-menu "menu 1262 940"
rm -f "$stage/fendral.log"
fi

# guide_shot <name> <action>…: the program of the stage on a 1280 × 960
# Wine desktop, then each action on the same desktop: a quorvan-probe
# command ("sysmenu", "hover 120"), two seconds apart, or "open FILE", a
# second start of the program with FILE, which hands it to the running
# window (five seconds). The designs are opened from C:\Quorvan\examples,
# as on an operator's machine.
guide_shot() {
  local name=$1
  shift
  printf '%s\n' "$@" >"$stage/actions"
  rm -f "$stage/ready"
  xvfb-run -a -s "-screen 0 1280x960x24" bash -c '
    cd "'"$stage"'"
    desk="wine explorer /desktop=quorvan,1280x960"
    $desk "'"$stage"'/quorvan-probe.exe" show \
      "$(winepath -w "'"$stage"'/quorvan.exe")" QuorvanWnd "$(winepath -w "'"$stage"'/ready")" >/dev/null 2>&1 &
    for _ in $(seq 900); do [ -f "'"$stage"'/ready" ] && break; sleep 0.1; done
    while read -r action arg; do
      if [ -z "$action" ]; then
        continue
      elif [ "$action" = open ]; then
        $desk "'"$stage"'/quorvan.exe" "$arg" </dev/null >/dev/null 2>&1
        sleep 3
      else
        $desk "'"$stage"'/quorvan-probe.exe" $action $arg </dev/null >/dev/null 2>&1
      fi
      sleep 2
    done <"'"$stage"'/actions"
    import -window root "'"$out/$name.png"'"
    wineserver -k >/dev/null 2>&1 || true
  '
  echo "screenshots: $out/$name.png"
}
examples=$WINEPREFIX/drive_c/Quorvan/examples
rm -rf "$examples" && mkdir -p "$examples" && cp -r examples/. "$examples/"
settings true 0 0
guide_shot guide-menu "open C:\\Quorvan\\examples\\phong-kham.json" "open C:\\Quorvan\\examples\\ngan-hang.json" sysmenu
rm -f "$stage/fendral.recent"
settings true 0 0
guide_shot guide-tooltip "hover 120"
guide_shot guide-example-phong-kham "open C:\\Quorvan\\examples\\phong-kham.json"
guide_shot guide-example-nha-thuoc "open C:\\Quorvan\\examples\\nha-thuoc.json"
settings false 0 0
guide_shot guide-no-model
rm -rf "$WINEPREFIX/drive_c/Quorvan" "$stage/fendral.recent" "$stage/actions"
if [ -n "${GUIDE_DOCS:-}" ]; then
  for name in menu tooltip example-phong-kham example-nha-thuoc no-model; do
    cp "$out/guide-$name.png" "docs/quorvan-$name.png"
  done
fi

if [ -n "$before" ]; then
  mkdir -p "$stage/before"
  cp "$before/quorvan.exe" "$stage/before/"
  for state in "false 0 0" "true 0 0" "true 0 1" "true 1 0" "true 2 0"; do
    name=fits-$(echo "$state" | tr ' ' '-')
    # shellcheck disable=SC2086
    dir=$stage settings $state "" 0 && dir=$stage shoot "$name-now" 1920x1200 >/dev/null
    # shellcheck disable=SC2086
    dir=$stage/before settings $state "" 0 && dir=$stage/before shoot "$name-before" 1920x1200 >/dev/null
    differ=$(compare -metric AE "$out/$name-before.png" "$out/$name-now.png" null: 2>&1 || true)
    echo "screenshots: 1920 × 1200 at 96 DPI, state $state: $differ pixels differ from $before"
  done
fi

rm -rf "$stage"
