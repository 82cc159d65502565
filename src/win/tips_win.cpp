// The form's tooltips: one tooltip control for the whole window, each
// control's text from its row of the control table.
// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "base/wintext.h"
#include "win/controls.h"

namespace qv {

namespace {

// How wide a tip may grow before it wraps, and how long it stays while the
// mouse rests (long enough to read two lines), in layout units and
// milliseconds.
constexpr int kTipWidth = 360;
constexpr int kTipShowMs = 20000;

void addTool(const App& app, HWND control, const std::wstring& text) {
  TOOLINFOW ti{};
  // The size of the oldest structure that holds what is used here, which
  // every version of the control takes.
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  // The control is the tool. The message loop hands the tooltip the mouse
  // messages (relayToTooltip): a subclassed control would have the tooltip
  // look at every message it gets, which costs the painting dearly.
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = app.hwndMain;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(app.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

}  // namespace

void addTooltips(App& app) {
  app.tooltip =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, app.hwndMain, nullptr, app.hInst, nullptr);
  if (!app.tooltip) return;
  SendMessageW(app.tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kTipShowMs, 0));
  for (const ControlRow& row : controlRows()) {
    HWND h = app.item(row.id);
    if (!h || !row.tip) continue;
    const std::wstring text = u16(row.tip);
    addTool(app, h, text);
    // Over a box with an edit field the mouse is on the field.
    if (HWND field = editFieldOf(row, h)) addTool(app, field, text);
  }
  rescaleTooltips(app);
}

void rescaleTooltips(const App& app) {
  if (!app.tooltip) return;
  SendMessageW(app.tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(app.fontNormal.get()), FALSE);
  SendMessageW(app.tooltip, TTM_SETMAXTIPWIDTH, 0, app.px(kTipWidth));
}

void relayToTooltip(HWND main, const MSG& msg) {
  if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST || !IsChild(main, msg.hwnd)) return;
  const App* app = appOf(main);
  if (app && app->tooltip) SendMessageW(app->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

std::string tooltipOf(const App& app, HWND control) {
  if (!app.tooltip) return "";
  std::wstring buf(1024, L'\0');
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = app.hwndMain;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = buf.data();
  SendMessageW(app.tooltip, TTM_GETTEXTW, buf.size(), reinterpret_cast<LPARAM>(&ti));
  if (!ti.lpszText) return "";
  return fromWide(std::wstring_view(ti.lpszText));
}

}  // namespace qv
