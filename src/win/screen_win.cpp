/*
 * Fits the main window to its monitor's work area and scrolls its content when the fit still
 * leaves it too small. System metrics come from DPI-aware functions looked up at run time, with
 * older fallbacks. fitInput gathers them into a FitInput for fitToWorkArea. applyFit then sizes
 * the window, checks the client area it actually got, and finishes with updateScrollBars.
 * app.scroll is the content pixel at the client's top-left. Every scroll change goes through
 * scrollTo or updateScrollBars, which clamp it, call placeControls and repaint.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "win/controls.h"
#include "win/screen.h"

namespace qv {

namespace {

// One row of the form, in layout units: a line of the scroll bar, and a
// line of the mouse wheel.
constexpr int kRow = 36;
// What scrolling a control into view leaves around it, in layout units.
constexpr int kViewMargin = 8;

// Functions of Windows 10 (1607 and later), looked up at run time so the
// program still starts where they are missing.
template <class F>
F user32(const char* name) {
  // The module and each function are looked up once. A function the system lacks comes back null,
  // and each caller tests for that before use.
  static const HMODULE user = GetModuleHandleW(L"user32.dll");
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user, name)));
}

// The DPI the system draws the window's frame at.
UINT frameDpi(HWND w) {
  static const auto getDpi = user32<decltype(&GetDpiForWindow)>("GetDpiForWindow");
  if (getDpi && w)
    if (const UINT dpi = getDpi(w)) return dpi;
  // GetDpiForWindow gives 0 for a bad window, so this falls back to the screen DPI, rounded: a
  // scale of 1.25 gives 120.
  return static_cast<UINT>(screenDpiScale() * 96 + 0.5);
}

int metric(int index, UINT dpi) {
  static const auto forDpi = user32<decltype(&GetSystemMetricsForDpi)>("GetSystemMetricsForDpi");
  return forDpi ? forDpi(index, dpi) : GetSystemMetrics(index);
}

SIZE frameFor(UINT dpi) {
  static const auto adjust = user32<decltype(&AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
  RECT r{0, 0, 0, 0};
  // Adjusting an empty rectangle leaves the frame's size on each side in it, so the width and
  // height are the whole frame. When the per-DPI function is missing or fails, the system DPI
  // frame is used.
  if (!adjust || !adjust(&r, kWindowStyle, FALSE, 0, dpi)) AdjustWindowRect(&r, kWindowStyle, FALSE);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

FitInput fitInput(const App& app, const RECT& work, SIZE frame) {
  const UINT dpi = frameDpi(app.hwndMain);
  return FitInput{app.dpiScale, work.right - work.left,    work.bottom - work.top,   frame.cx,
                  frame.cy,     metric(SM_CXVSCROLL, dpi), metric(SM_CYHSCROLL, dpi)};
}

bool hasStyle(HWND w, DWORD style) { return (GetWindowLongW(w, GWL_STYLE) & style) != 0; }

SIZE clientSize(HWND w) {
  RECT c{};
  GetClientRect(w, &c);
  return SIZE{c.right, c.bottom};
}

RECT rectIn(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // The RECT is passed as its two corner POINTs, giving the child's place in the parent's client
  // coordinates.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The window's size and place for a fit: outer size from the client area,
// the bars and the frame; the corner moved into the work area.
RECT windowRect(const Fit& f, const FitInput& in, const RECT& work, POINT at) {
  // Each outer dimension is capped at the work area's. That keeps work.right - w at or above
  // work.left, so the clamp below has a valid range and pulls the corner just far enough back
  // inside.
  const int w = std::min(f.clientW + (f.vbar ? in.vbarW : 0) + in.frameW, in.workW);
  const int h = std::min(f.clientH + (f.hbar ? in.hbarH : 0) + in.frameH, in.workH);
  const int x = std::clamp<int>(at.x, work.left, work.right - w);
  const int y = std::clamp<int>(at.y, work.top, work.bottom - h);
  return RECT{x, y, x + w, y + h};
}

// The scroll bars' ranges and pages for the client area; the scroll
// position kept within them.
void updateScrollBars(App& app) {
  HWND w = app.hwndMain;
  const SIZE view = clientSize(w);
  const SIZE content{app.px(kContentW), app.px(kContentH)};
  POINT p = app.scroll;
  // A position past the content minus the view is clamped back, and the bound is never negative
  // when the view is larger. An axis without its bar is pinned to 0.
  p.x = hasStyle(w, WS_HSCROLL) ? std::clamp<LONG>(p.x, 0, std::max<LONG>(0, content.cx - view.cx)) : 0;
  p.y = hasStyle(w, WS_VSCROLL) ? std::clamp<LONG>(p.y, 0, std::max<LONG>(0, content.cy - view.cy)) : 0;
  const struct {
    int bar;
    DWORD style;
    LONG size, page, pos;
  } bars[] = {{SB_HORZ, WS_HSCROLL, content.cx, view.cx, p.x}, {SB_VERT, WS_VSCROLL, content.cy, view.cy, p.y}};
  for (const auto& b : bars) {
    if (!hasStyle(w, b.style)) continue;
    // The range runs from 0 to size - 1 and the page is the view. For 1200 content pixels and a
    // 900-pixel view, that lets the thumb reach position 300.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  static_cast<int>(b.size - 1),
                  static_cast<UINT>(std::max<LONG>(0, b.page)),
                  static_cast<int>(b.pos),
                  0};
    SetScrollInfo(w, b.bar, &si, TRUE);
  }
  // Only when the clamp moved the position are the controls moved and the window repainted.
  if (p.x != app.scroll.x || p.y != app.scroll.y) {
    app.scroll = p;
    placeControls(app);
    InvalidateRect(w, nullptr, TRUE);
  }
}

}  // namespace

double windowDpiScale(HWND w) { return frameDpi(w) / 96.0; }

RECT workAreaOf(const App& app, const RECT& r) {
  // A work area set in the Options replaces the monitor's.
  if (app.options.workArea) return *app.options.workArea;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
  RECT work{};
  // When the monitor cannot be read, the primary work area from SystemParametersInfo is used.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

Fit fitFor(const App& app, const RECT& work) {
  return fitToWorkArea(fitInput(app, work, frameFor(frameDpi(app.hwndMain))));
}

void applyFit(App& app, const Fit& fit, const RECT& work, POINT at) {
  HWND w = app.hwndMain;
  FitInput in = fitInput(app, work, frameFor(frameDpi(w)));
  Fit f = fit;
  // The frame is what the system says it draws; when the window comes out
  // otherwise, the fit is made again once with the frame it really has.
  for (int round = 0; round < 2; ++round) {
    if (f.scale != app.scale) rescale(app, f.scale);
    ShowScrollBar(w, SB_VERT, f.vbar);
    ShowScrollBar(w, SB_HORZ, f.hbar);
    const RECT r = windowRect(f, in, work, at);
    SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    const SIZE got = clientSize(w);
    if (got.cx == f.clientW && got.cy == f.clientH) break;
    // The measured frame is the outer size minus the client area and any bar shown.
    in.frameW = (r.right - r.left) - got.cx - (f.vbar ? in.vbarW : 0);
    in.frameH = (r.bottom - r.top) - got.cy - (f.hbar ? in.hbarH : 0);
    f = fitToWorkArea(in);
  }
  updateScrollBars(app);
}

void refit(App& app) {
  RECT r{};
  GetWindowRect(app.hwndMain, &r);
  const RECT work = workAreaOf(app, r);
  applyFit(app, fitFor(app, work), work, POINT{r.left, r.top});
}

void onDpiChanged(App& app, UINT dpi, const RECT& suggested) {
  // A zero DPI would make the scale 0, so the message is ignored.
  if (dpi == 0) return;
  app.dpiScale = dpi / 96.0;
  const RECT work = workAreaOf(app, suggested);
  applyFit(app, fitFor(app, work), work, POINT{suggested.left, suggested.top});
}

void rescale(App& app, double scale) {
  // The controls keep the old fonts until they have the new ones.
  std::vector<std::pair<win::Font, win::Font App::*>> old;
  // The old fonts are moved out, so they stay alive while controls still use them. The member
  // pointer lets each control be matched to the same role's new font. They are deleted when old
  // goes at the end of the function.
  for (auto member : kFonts) old.emplace_back(std::move(app.*member), member);
  // The scroll position scales with the layout, so the same content point stays at the top: 300 at
  // scale 1.0 becomes 450 at 1.5.
  app.scroll =
      POINT{static_cast<LONG>(app.scroll.x * scale / app.scale), static_cast<LONG>(app.scroll.y * scale / app.scale)};
  app.scale = scale;
  createFonts(app);
  for (HWND c : app.controls) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
    // Fonts are matched by handle, so a control whose font is none of kFonts keeps the one it has.
    for (const auto& [was, member] : old)
      if (font == was.get()) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>((app.*member).get()), FALSE);
  }
  rescaleTooltips(app);
  app.previewRect = app.pxRect(kPreviewArea);
  placeControls(app);
  RedrawWindow(app.hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void placeControls(App& app) {
  const int m = modelIndex(app);
  for (HWND h : app.controls) {
    const RECT p = app.viewRect(layoutRect(app, h, m));
    RECT& placed = app.placed[h];
    // The cache of placed rectangles skips SetWindowPos for controls that did not move.
    if (EqualRect(&placed, &p)) continue;
    SetWindowPos(h, nullptr, p.left, p.top, p.right - p.left, p.bottom - p.top, SWP_NOZORDER | SWP_NOACTIVATE);
    placed = p;
  }
}

void scrollTo(App& app, POINT p) {
  HWND w = app.hwndMain;
  const SIZE view = clientSize(w);
  p.x = hasStyle(w, WS_HSCROLL) ? std::clamp<LONG>(p.x, 0, std::max<LONG>(0, app.px(kContentW) - view.cx)) : 0;
  p.y = hasStyle(w, WS_VSCROLL) ? std::clamp<LONG>(p.y, 0, std::max<LONG>(0, app.px(kContentH) - view.cy)) : 0;
  // An unchanged position costs no repaint.
  if (p.x == app.scroll.x && p.y == app.scroll.y) return;
  app.scroll = p;
  if (hasStyle(w, WS_HSCROLL)) SetScrollPos(w, SB_HORZ, p.x, TRUE);
  if (hasStyle(w, WS_VSCROLL)) SetScrollPos(w, SB_VERT, p.y, TRUE);
  placeControls(app);
  InvalidateRect(w, nullptr, TRUE);
}

void onScroll(App& app, int bar, int code) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  // No scroll information, as when the bar is absent, means no scrolling.
  if (!GetScrollInfo(app.hwndMain, bar, &si)) return;
  const int line = app.px(kRow);
  int pos = si.nPos;
  switch (code) {
    case SB_LINEUP:
      pos -= line;
      break;
    case SB_LINEDOWN:
      pos += line;
      break;
    case SB_PAGEUP:
      pos -= static_cast<int>(si.nPage);
      break;
    case SB_PAGEDOWN:
      pos += static_cast<int>(si.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = si.nTrackPos;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      // SB_BOTTOM asks for nMax, and scrollTo clamps that down to content minus view.
      pos = si.nMax;
      break;
    default:
      // Other codes, such as SB_ENDSCROLL, change nothing.
      return;
  }
  POINT p = app.scroll;
  (bar == SB_VERT ? p.y : p.x) = pos;
  scrollTo(app, p);
}

bool onMouseWheel(App& app, int delta) {
  if (!hasStyle(app.hwndMain, WS_VSCROLL)) return false;
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // Partial deltas build up in wheelRest until they make whole notches. Three deltas of 40 give no
  // notch, then one at 120. The truncating division keeps a negative remainder as well.
  app.wheelRest += delta;
  const int notches = app.wheelRest / WHEEL_DELTA;
  app.wheelRest -= notches * WHEEL_DELTA;
  // With page scrolling set, a notch moves a client area's height, and otherwise a number of rows.
  // A positive delta scrolls toward the top.
  const int step = lines == WHEEL_PAGESCROLL ? clientSize(app.hwndMain).cy : static_cast<int>(lines) * app.px(kRow);
  scrollTo(app, POINT{app.scroll.x, app.scroll.y - notches * step});
  return true;
}

void scrollIntoView(App& app, HWND c) {
  HWND w = app.hwndMain;
  // The test passes when either bar is present.
  if (!hasStyle(w, WS_VSCROLL | WS_HSCROLL)) return;
  while (c && GetParent(c) != w) c = GetParent(c);
  if (!c) return;
  RECT r = rectIn(w, c);
  OffsetRect(&r, app.scroll.x, app.scroll.y);  // content pixels
  const SIZE view = clientSize(w);
  const int margin = app.px(kViewMargin);
  auto shift = [margin](LONG pos, LONG lo, LONG hi, LONG extent) {
    // A control starting above the view is brought to its top, less the margin. A control ending
    // below the view is aligned to its bottom, plus the margin. For pos 100, lo 80 and margin 8,
    // the result is 72.
    if (lo - margin < pos) return lo - margin;
    if (hi + margin > pos + extent) return hi + margin - extent;
    return pos;
  };
  scrollTo(app, POINT{shift(app.scroll.x, r.left, r.right, view.cx), shift(app.scroll.y, r.top, r.bottom, view.cy)});
}

}  // namespace qv
