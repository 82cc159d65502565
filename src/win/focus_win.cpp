#include <utility>

#include "win/controls.h"
#include "win/focus.h"

namespace qv {

namespace {

bool isAction(const App& app, HWND h) {
  return h && (h == app.item(idTestTicket) || h == app.item(idUpload) || h == app.item(idEncodingTest));
}

// The child of the main window that holds h (an editable box holds its edit
// field), or null.
HWND ownChild(const App& app, HWND h) {
  while (h && GetParent(h) != app.hwndMain) h = GetParent(h);
  return h;
}

// Whether the focus window h is control c or inside it.
bool within(const App& app, HWND h, HWND c) { return h && (h == c || ownChild(app, h) == c); }

// Shown and enabled by its own state: the main window may be hidden.
bool canTakeFocus(const App& app, HWND h) {
  HWND c = ownChild(app, h);
  return c && (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(c);
}

HWND nextNonAction(const App& app, HWND from) {
  HWND h = from;
  for (size_t i = 0; i < app.controls.size(); ++i) {
    h = GetNextDlgTabItem(app.hwndMain, h, FALSE);
    if (!h || h == from) return nullptr;
    if (!isAction(app, h)) return h;
  }
  return nullptr;
}

}  // namespace

bool isOwnerDrawnButton(HWND h) {
  wchar_t cls[16] = {};
  if (!h || !GetClassNameW(h, cls, 16) || CompareStringOrdinal(cls, -1, L"Button", -1, TRUE) != CSTR_EQUAL)
    return false;
  return (GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

void parkFocus(App& app) {
  app.focusParked = app.focusOwner = nullptr;
  const HWND focus = GetFocus();
  const HWND from = isAction(app, focus) ? focus : isAction(app, app.focusSaved) ? app.focusSaved : nullptr;
  if (!from) return;
  // With no other control to take it, the main window keeps the keyboard.
  HWND to = nextNonAction(app, from);
  if (!to) to = app.hwndMain;
  if (focus == from) SetFocus(to);
  if (app.focusSaved == from) app.focusSaved = to;
  app.focusParked = to;
  app.focusOwner = from;
}

void unparkFocus(App& app) {
  const HWND owner = std::exchange(app.focusOwner, nullptr);
  const HWND parked = std::exchange(app.focusParked, nullptr);
  if (!owner || !canTakeFocus(app, owner)) return;
  if (within(app, GetFocus(), parked)) SetFocus(owner);
  if (within(app, app.focusSaved, parked)) app.focusSaved = owner;
}

bool onActivate(App& app, WORD state, bool minimised) {
  if (state == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus && IsChild(app.hwndMain, focus)) app.focusSaved = focus;
    return false;
  }
  if (minimised || !canTakeFocus(app, app.focusSaved)) return false;
  SetFocus(app.focusSaved);
  return true;
}

void onUiStateChanged(App& app) {
  const HWND focus = GetFocus();
  if (focus && GetParent(focus) == app.hwndMain && isOwnerDrawnButton(focus)) InvalidateRect(focus, nullptr, FALSE);
}

}  // namespace qv
