#pragma once
// The main window on the desktop: its monitor's DPI and work area, the
// layout scale that makes it fit (fit_rules.h), changes of DPI and of the
// work area, and scrolling the content when even the smallest scale does
// not fit.
#include <windows.h>

#include "ui/fit_rules.h"
#include "win/app.h"

namespace qv {

// The DPI scale of the monitor the window is on (GetDpiForWindow where the
// system has it, else the screen's).
double windowDpiScale(HWND w);

// The work area (rcWork) of the monitor that holds the largest part of r,
// in screen pixels; Options::workArea when it is set.
RECT workAreaOf(const App& app, const RECT& r);

// The fit of the window at app.dpiScale on a work area, for the window's
// own frame and scroll bars.
Fit fitFor(const App& app, const RECT& work);

// Gives the window the client area, the scroll bars and the layout scale
// of `fit`, its top-left corner at `at` moved as little as it takes to lie
// inside `work`. A new layout scale means new fonts, every control moved
// and sized again, and the whole window repainted.
void applyFit(App& app, const Fit& fit, const RECT& work, POINT at);

// fitFor and applyFit on the work area of the window's monitor, the window
// staying where it is as far as it can.
void refit(App& app);

// WM_DPICHANGED: the window's monitor now has `dpi`; `suggested` is the
// rectangle the system proposes. The window takes its place and refits to
// the work area of the monitor it lands on.
void onDpiChanged(App& app, UINT dpi, const RECT& suggested);

// The new layout scale: fonts made anew and given to every control, every
// control moved and sized, the preview area, a full repaint.
void rescale(App& app, double scale);

// Moves every control to its rectangle for the current model, seen through
// the scroll position (no control is shown or hidden).
void placeControls(App& app);

// Scrolls the content so that its point p (content pixels) is at the
// client area's top-left corner, as far as the content reaches.
void scrollTo(App& app, POINT p);
// WM_VSCROLL (SB_VERT) and WM_HSCROLL (SB_HORZ) with their request code.
void onScroll(App& app, int bar, int code);
// WM_MOUSEWHEEL: scrolls the content while it does not fit; false when
// there is nothing to scroll.
bool onMouseWheel(App& app, int delta);
// Scrolls the least that shows the whole of control c (or of the child of
// the main window that holds it).
void scrollIntoView(App& app, HWND c);

}  // namespace qv
