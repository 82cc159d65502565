#!/usr/bin/env bash
# Measures the window program under Wine and Xvfb against an empty Win32
# window of the same size, started the same way:
#   - start-up: from CreateProcess until the window is shown, painted and its
#     message loop answers (median of RUNS starts after one warm-up start);
#   - one edit refresh of a full image ticket (four lines, label, logo, QR
#     code, time and date, rule): read the form, render the preview, paint
#     it; against one full repaint of the empty window (mean of REFRESHES).
# The empty window is built here from a few lines of C++ with the MinGW
# compiler; the timing helper is quorvan-probe (tests/win/probe.cpp).
#
#   scripts/measure-window.sh                   build the windows flavour, then measure
#   BUILD_DIR=build/x scripts/measure-window.sh use another build folder
#   RUNS=7 REFRESHES=30 scripts/measure-window.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-build/windows}
runs=${RUNS:-7}
refreshes=${REFRESHES:-30}

for tool in xvfb-run wine x86_64-w64-mingw32-g++; do
  command -v "$tool" >/dev/null || { echo "measure-window: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset windows -B "$build"
fi
cmake --build "$build" -j2 --target quorvan quorvan-probe
build=$(cd "$build" && pwd)
exe=$(find "$build" -name quorvan.exe -path '*src/win/*' | head -n1)
probe=$(find "$build" -name quorvan-probe.exe | head -n1)
[ -n "$exe" ] && [ -n "$probe" ] || { echo "measure-window: quorvan.exe or quorvan-probe.exe was not built" >&2; exit 1; }

stage=$build/measure
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/quorvan.exe"
cp "$probe" "$stage/quorvan-probe.exe"

# The empty window: the program's class style, window style and client size,
# DPI-aware like the program, background only. "repaint N" prints the mean
# milliseconds of N full repaints instead of running its message loop.
cat >"$stage/empty.cpp" <<'EOF'
#include <windows.h>
#include <chrono>
#include <cstdio>
#include <cwchar>

static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) { PostQuitMessage(0); return 0; }
  return DefWindowProcW(w, m, wp, lp);
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR args, int) {
  SetProcessDPIAware();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(RGB(24, 24, 27));
  wc.lpszClassName = L"QvEmptyWnd";
  RegisterClassExW(&wc);
  RECT r{0, 0, 1200, 872};
  AdjustWindowRect(&r, 0x02CA0000, FALSE);
  HWND w = CreateWindowExW(0, L"QvEmptyWnd", L"empty", 0x02CA0000, CW_USEDEFAULT, CW_USEDEFAULT,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, inst, nullptr);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  int n = 0;
  if (std::swscanf(args, L"repaint %d", &n) == 1 && n > 0) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      InvalidateRect(w, nullptr, TRUE);
      UpdateWindow(w);
    }
    std::printf("%.2f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n);
    return 0;
  }
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
EOF
x86_64-w64-mingw32-g++ -O2 -std=c++17 -static -municode -mwindows -o "$stage/empty.exe" "$stage/empty.cpp"

# A full image ticket for Model Pelo; the logo is the brand picture.
winpath() { echo "Z:$1" | sed 's|/|\\\\|g'; }
logo=$(winpath "$root/src/win/brand.png")
cat >"$stage/fendral.json" <<EOF
{
  "connType": "tcp",
  "host": "127.0.0.1",
  "mode": 0,
  "logo": "$logo",
  "logoWidth": 60,
  "lines": [
    {"text": "PHÒNG KHÁM ĐA KHOA AN BÌNH", "font": "Arial", "pt": 16, "bold": true, "align": 1, "top": true},
    {"text": "Địa chỉ: 123 Đường ABC, Quận 1, TP. Hồ Chí Minh", "font": "Times New Roman", "pt": 10, "italic": true, "align": 1, "top": true},
    {"text": "Vui lòng chờ đến lượt của mình", "font": "Arial", "pt": 10.5, "align": 1, "top": false},
    {"text": "Xin cảm ơn Quý khách!", "font": "Arial", "pt": 12, "bold": true, "align": 1, "top": false}
  ],
  "label": {"text": "SỐ THỨ TỰ CỦA BẠN", "font": "Arial", "pt": 12, "bold": true, "align": 1, "top": true},
  "qr": "https://example.vn/dat-lich?phong=5",
  "qrSize": 5,
  "dateMode": 2,
  "sep": true,
  "modelSet": true,
  "brand": 0,
  "version": 4
}
EOF

export WINEPREFIX=${MEASURE_WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi

wstage=$(winpath "$stage")
xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
  set -e
  cd "'"$stage"'"
  wine quorvan-probe.exe start "'"$wstage"'\\quorvan.exe" QuorvanWnd '"$((runs + 1))"' | tr -d "\r" >start-quorvan.txt
  wine quorvan-probe.exe start "'"$wstage"'\\empty.exe" QvEmptyWnd '"$((runs + 1))"' | tr -d "\r" >start-empty.txt
  wine quorvan-probe.exe refresh "'"$wstage"'\\fendral.json" '"$refreshes"' | tr -d "\r" >refresh-quorvan.txt
  wine empty.exe repaint '"$refreshes"' | tr -d "\r" >refresh-empty.txt
  wineserver -k >/dev/null 2>&1 || true
'

# Median of the starts after the first (warm-up) one.
median() { tail -n +2 "$1" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
sq=$(median "$stage/start-quorvan.txt")
se=$(median "$stage/start-empty.txt")
rq=$(cat "$stage/refresh-quorvan.txt")
re=$(cat "$stage/refresh-empty.txt")
echo "start-up to the first painted window (median of $runs starts, ms): quorvan $sq, empty window $se, ratio $(awk -v a="$sq" -v b="$se" 'BEGIN {printf "%.2f", a / b}')"
echo "edit refresh of a full image ticket (mean of $refreshes, ms): quorvan $rq, empty window repaint $re, ratio $(awk -v a="$rq" -v b="$re" 'BEGIN {printf "%.1f", a / b}')"
