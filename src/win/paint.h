#pragma once
// The dark theme: painting the window's own parts (header band, brand
// picture, titles, section underlines, preview card and preview), the
// owner-drawn buttons, the status line and the colours of static controls.
//
// Coordinates are layout units converted with App::px unless a function says
// pixels. Every pen, brush and selection made here is released before the
// call returns; the palette brushes and fonts belong to the App.
#include <windows.h>

#include <optional>
#include <string>

#include "win/app.h"

namespace qv {

// FillRect of the converted rectangle (x, y, w, h).
void fillRect(const App& app, HDC dc, HBRUSH brush, int x, int y, int w, int h);

// The text in `font` and `colour`, transparent background, into the
// converted rectangle with DrawTextW `format`; nothing for empty text. The
// DC's font is restored.
void drawText(const App& app, HDC dc, const std::string& text, HFONT font, COLORREF colour, int x, int y, int w, int h,
              UINT format);

// The status line shows `text` in `colour` (repainted with erasing).
void setStatus(App& app, const std::string& text, COLORREF colour);
// setStatus, and the status line is shown also while no model is chosen
// (when the form hides it): for what the operator must read at once.
void showStatus(App& app, const std::string& text, COLORREF colour);

// How far the preview picture's shadow stands right of and below it, in
// layout units.
inline constexpr int kPreviewShadow = 4;

// Where the preview picture goes, in pixels: the top-left corner and the
// drawn size. Nothing when the preview is empty (W or H is 0).
struct PreviewPlace {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PreviewPlace&) const = default;
};
std::optional<PreviewPlace> placePreview(const App& app, int W, int H);

// WM_PAINT: BeginPaint, paintWindow, EndPaint.
void paint(App& app);
// Everything the window paints itself, into any DC of the client area's
// size: the class background is assumed already there.
void paintWindow(const App& app, HDC dc);

// The colours of a static control (labels, check boxes, read-only boxes) as
// WM_CTLCOLORSTATIC sets them, and the brush it returns.
struct StaticColours {
  COLORREF text = 0;
  COLORREF back = 0;
  HBRUSH brush = nullptr;
};
StaticColours staticColours(const App& app, HWND control);

}  // namespace qv
