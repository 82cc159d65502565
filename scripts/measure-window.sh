#!/usr/bin/env bash
# Measures the window program under Wine and Xvfb against two windows of the
# same size, started the same way:
#   - an empty Win32 window (background only);
#   - a plain-controls window, the fair anchor: the program's display set-up
#     (DPI awareness, visual styles, common controls) and 122 controls of the
#     program's classes (45 statics, 15 edits, 40 drop-down lists of 8 items,
#     15 check boxes, 7 owner-drawn buttons) with one font, nothing else.
# What is timed:
#   - start-up: from CreateProcess until the window is shown, painted and its
#     message loop answers (median of RUNS starts after one warm-up start);
#   - one edit refresh of a full image ticket (four lines, label, logo, QR
#     code, time and date, rule): read the form, render the preview, paint
#     it; against one full repaint of the empty window (the median of three
#     means of REFRESHES). Twice: with the brand picture (682 × 236) as the
#     logo, and with a 1000 × 1000 photograph-like PNG (5 MB).
# With BEFORE=DIR (a folder holding an earlier quorvan.exe and its
# quorvan-probe.exe) that build is measured in the same run, so the figures
# compare. The anchor windows are built here from one short C++ source with
# the MinGW compiler; the timing helper is quorvan-probe (tests/win/probe.cpp).
#
#   scripts/measure-window.sh                   build the windows flavour, then measure
#   BUILD_DIR=build/x scripts/measure-window.sh use another build folder
#   BEFORE=build/before scripts/measure-window.sh   also measure an earlier build
#   RUNS=7 REFRESHES=30 scripts/measure-window.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/wine.sh
root=$PWD
build=${BUILD_DIR:-build/windows}
runs=${RUNS:-7}
refreshes=${REFRESHES:-30}
before=${BEFORE:-}
if [ -n "$before" ]; then
  before=$(cd "$before" && pwd)
  [ -f "$before/quorvan.exe" ] && [ -f "$before/quorvan-probe.exe" ] ||
    { echo "measure-window: $before must hold quorvan.exe and quorvan-probe.exe" >&2; exit 1; }
fi

need_tools xvfb-run wine x86_64-w64-mingw32-g++ || exit 1

rm -rf "$build/measure"
stage_window "$build" "$build/measure" || exit 1
build=$(cd "$build" && pwd)
stage=$build/measure
if [ -n "$before" ]; then
  mkdir -p "$stage/before"
  cp "$before/quorvan.exe" "$before/quorvan-probe.exe" "$stage/before/"
fi

# The two anchor windows from one source: the program's class style, window
# style and client size, and its DPI awareness. The empty window paints its
# background only ("repaint N" prints the mean milliseconds of N full
# repaints instead of running its message loop). The plain-controls window
# (-DPLAIN) also has the program's visual styles (a manifest in the temporary
# folder) and common controls, and 122 controls of its classes in a grid with
# one font; its owner-drawn buttons paint their background and caption.
cat >"$stage/anchor.cpp" <<'EOF'
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

#ifdef PLAIN
#define CLASS L"QvPlainWnd"
#else
#define CLASS L"QvEmptyWnd"
#endif

static HBRUSH g_bg;

static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) { PostQuitMessage(0); return 0; }
  if (m == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    FillRect(d->hDC, &d->rcItem, g_bg);
    wchar_t t[64] = {};
    GetWindowTextW(d->hwndItem, t, 64);
    SetBkMode(d->hDC, TRANSPARENT);
    DrawTextW(d->hDC, t, -1, &d->rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return TRUE;
  }
  return DefWindowProcW(w, m, wp, lp);
}

static void dpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  auto set = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  if (!set || !set(reinterpret_cast<HANDLE>(-4))) SetProcessDPIAware();  // -4: per-monitor v2
}

#ifdef PLAIN
static void visualStyles() {
  static const char manifest[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
      "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
      "version=\"6.0.0.0\" processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>"
      "</dependentAssembly></dependency>\n</assembly>";
  wchar_t dir[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, dir);
  const std::wstring path = std::wstring(dir) + L"quorvan-plain.manifest";
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  WriteFile(f, manifest, sizeof manifest - 1, &n, nullptr);
  CloseHandle(f);
  ACTCTXW ac{};
  ac.cbSize = sizeof ac;
  ac.lpSource = path.c_str();
  HANDLE ctx = CreateActCtxW(&ac);
  ULONG_PTR cookie = 0;
  if (ctx != INVALID_HANDLE_VALUE) ActivateActCtx(ctx, &cookie);
}

static void controls(HINSTANCE inst, HWND w) {
  HFONT font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
  struct Kind {
    const wchar_t* cls;
    DWORD style, ex;
    int count, h;
  };
  const Kind kinds[] = {
      {L"STATIC", SS_CENTERIMAGE, 0, 45, 28},
      {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 15, 28},
      {L"COMBOBOX", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 40, 320},
      {L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0, 15, 28},
      {L"BUTTON", WS_TABSTOP | BS_OWNERDRAW, 0, 7, 30},
  };
  int i = 0;
  for (const Kind& k : kinds)
    for (int n = 0; n < k.count; ++n, ++i) {
      const int x = 24 + (i % 6) * 140, y = 76 + (i / 6) * 36;
      const std::wstring text = L"Mục " + std::to_wstring(i);
      HWND c = CreateWindowExW(k.ex, k.cls, text.c_str(), k.style | WS_CHILD | WS_VISIBLE, x, y, 130, k.h, w,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)), inst, nullptr);
      SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
      if (k.cls[0] == L'C')
        for (int item = 0; item < 8; ++item)
          SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"Mục chọn " + std::to_wstring(item)).c_str()));
      if (k.style & BS_AUTOCHECKBOX) SetWindowTheme(c, L"", L"");
    }
}
#endif

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR args, int) {
  dpiAware();
#ifdef PLAIN
  visualStyles();
  INITCOMMONCONTROLSEX icc{8, 0xFF};
  InitCommonControlsEx(&icc);
#endif
  g_bg = CreateSolidBrush(RGB(24, 24, 27));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = g_bg;
  wc.lpszClassName = CLASS;
  RegisterClassExW(&wc);
  RECT r{0, 0, 1200, 872};
  AdjustWindowRect(&r, 0x02CA0000, FALSE);
  HWND w = CreateWindowExW(0, CLASS, L"anchor", 0x02CA0000, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, inst, nullptr);
#ifdef PLAIN
  controls(inst, w);
#endif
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
    if (IsDialogMessageW(w, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
EOF
for kind in empty plain; do
  flag=""
  [ "$kind" = plain ] && flag=-DPLAIN
  x86_64-w64-mingw32-g++ -O2 -std=c++17 -static -municode -mwindows $flag -o "$stage/$kind.exe" "$stage/anchor.cpp" \
    -lcomctl32 -luxtheme
done

# A full image ticket for Model Pelo; its logo the brand picture, or a
# 1000 × 1000 photograph-like picture.
winpath() { echo "Z:$1" | sed 's|/|\\\\|g'; }
# ticket LOGO: its settings, LOGO being the logo's path as Wine sees it.
ticket() {
  cat <<EOF
{
  "connType": "tcp",
  "host": "127.0.0.1",
  "mode": 0,
  "logo": "$1",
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
}
ticket "$(winpath "$root/src/win/brand.png")" >"$stage/fendral.json"
# The same ticket with a large logo.
convert -seed 7 -size 1000x1000 plasma:fractal "$stage/photo.png"
ticket "$(winpath "$stage/photo.png")" >"$stage/photo.json"
if [ -n "$before" ]; then cp "$stage/fendral.json" "$stage/photo.json" "$stage/before/"; fi

wine_prefix "${MEASURE_WINEPREFIX:-$build/wineprefix}"

# The programs start in turns, one start each per round after one warm-up
# start each, and the refreshes alternate in the same way, so a slow spell of
# a busy machine falls on all of them alike. The programs read their
# settings from their own folders.
wstage=$(winpath "$stage")
progs="empty.exe:QvEmptyWnd:empty plain.exe:QvPlainWnd:plain quorvan.exe:QuorvanWnd:quorvan"
[ -n "$before" ] && progs="$progs before\\\\quorvan.exe:QuorvanWnd:before"
cat >"$stage/run.sh" <<EOF
set -eo pipefail
cd "$stage"
start() { wine quorvan-probe.exe start "$wstage\\\\\$1" "\$2" 1 | tr -d "\\r"; }
for p in $progs; do IFS=: read -r exe cls name <<<"\$p"; start "\$exe" "\$cls" >/dev/null; done
for i in \$(seq $runs); do
  for p in $progs; do IFS=: read -r exe cls name <<<"\$p"; start "\$exe" "\$cls" >>"start-\$name.txt"; done
done
for i in 1 2 3; do
  for t in fendral photo; do
    wine quorvan-probe.exe refresh "$wstage\\\\\$t.json" $refreshes | tr -d "\\r" >>refresh-\$t-quorvan.txt
    if [ -d before ]; then
      wine before/quorvan-probe.exe refresh "$wstage\\\\before\\\\\$t.json" $refreshes | tr -d "\\r" >>refresh-\$t-before.txt
    fi
  done
  wine empty.exe repaint $refreshes | tr -d "\\r" >>refresh-empty.txt
done
wineserver -k >/dev/null 2>&1 || true
EOF
xvfb-run -a -s "-screen 0 1920x1200x24" bash "$stage/run.sh"

median() { sort -n "$1" | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
least() { sort -n "$1" | head -n1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
se=$(median "$stage/start-empty.txt")
sp=$(median "$stage/start-plain.txt")
sq=$(median "$stage/start-quorvan.txt")
re=$(median "$stage/refresh-empty.txt")
lp=$(least "$stage/start-plain.txt")
lq=$(least "$stage/start-quorvan.txt")
echo "start-up to the first painted window (ms, median of $runs starts; the fastest start in brackets):"
echo "  empty window $se, plain-controls window $sp ($lp)"
echo "  quorvan $sq ($lq) = $(ratio "$sq" "$sp") ($(ratio "$lq" "$lp")) × the plain-controls window"
if [ -f "$stage/start-before.txt" ]; then
  sb=$(median "$stage/start-before.txt")
  lb=$(least "$stage/start-before.txt")
  echo "  quorvan before ($before) $sb ($lb) = $(ratio "$sb" "$sp") ($(ratio "$lb" "$lp")) × the plain-controls window"
fi
echo "edit refresh of a full image ticket (median of 3 means of $refreshes, ms; empty window repaint $re):"
for t in fendral photo; do
  label="brand picture as the logo"
  [ "$t" = photo ] && label="1000 × 1000 photograph as the logo"
  rq=$(median "$stage/refresh-$t-quorvan.txt")
  line="  $label: quorvan $rq"
  if [ -f "$stage/refresh-$t-before.txt" ]; then
    rb=$(median "$stage/refresh-$t-before.txt")
    line="$line, before $rb: now $(ratio "$rq" "$rb") × before"
  fi
  echo "$line"
done
