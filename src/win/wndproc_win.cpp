#include <algorithm>
#include <new>
#include <optional>

#include "win/design.h"
#include "win/focus.h"
#include "win/handlers.h"
#include "win/jobs.h"
#include "win/paint.h"
#include "win/screen.h"
#include "win/tray.h"

namespace qv {

namespace {

LRESULT onCtlColorStatic(App& app, HDC dc, HWND control) {
  const StaticColours c = staticColours(app, control);
  SetTextColor(dc, c.text);
  SetBkColor(dc, c.back);
  return reinterpret_cast<LRESULT>(c.brush);
}

// A work area given in the Options may be larger than the screen; the
// system would otherwise keep the window within the screen's size.
void allowWorkArea(const App& app, MINMAXINFO& mm) {
  if (!app.options.workArea) return;
  const RECT& a = *app.options.workArea;
  mm.ptMaxTrackSize.x = std::max<LONG>(mm.ptMaxTrackSize.x, a.right - a.left);
  mm.ptMaxTrackSize.y = std::max<LONG>(mm.ptMaxTrackSize.y, a.bottom - a.top);
}

// The desktop around the window: its monitor's DPI and work area,
// scrolling, the end of the Windows session, activation and keyboard cues;
// and the rest of start-up. Nothing for any other message.
std::optional<LRESULT> desktopMessage(App& app, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_DPICHANGED:
      onDpiChanged(app, LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_DISPLAYCHANGE:
      refit(app);
      return 0;
    case WM_SETTINGCHANGE:
      if (wp == SPI_SETWORKAREA) refit(app);
      return std::nullopt;
    case WM_VSCROLL:
    case WM_HSCROLL:
      onScroll(app, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wp));
      return 0;
    case WM_MOUSEWHEEL:
      if (onMouseWheel(app, GET_WHEEL_DELTA_WPARAM(wp))) return 0;
      return std::nullopt;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      onEndSession(app, wp != 0);
      return 0;
    case WM_ACTIVATE:
      if (onActivate(app, LOWORD(wp), HIWORD(wp) != 0)) return 0;
      return std::nullopt;
    case WM_UPDATEUISTATE: {
      const LRESULT r = DefWindowProcW(w, msg, wp, lp);
      onUiStateChanged(app);
      return r;
    }
    case WM_GETMINMAXINFO:
      allowWorkArea(app, *reinterpret_cast<MINMAXINFO*>(lp));
      return 0;
    case WM_STARTED:
      onStarted(app);
      return 0;
    default:
      return std::nullopt;
  }
}

// The notification area and the menus: the icon's callback, the taskbar
// starting again, minimising to the icon, the window's own system-menu
// entries. Nothing for any other message.
std::optional<LRESULT> unattendedMessage(App& app, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TRAY) {
    onTrayMessage(app, wp, lp);
    return 0;
  }
  if (app.tray.taskbarCreated != 0 && msg == app.tray.taskbarCreated) {
    addTrayIcon(app);
    return 0;
  }
  switch (msg) {
    case WM_SIZE:
      onSize(app, wp);
      return std::nullopt;
    case WM_SYSCOMMAND:
      if (onSysCommand(app, wp)) return 0;
      return std::nullopt;
    case WM_INITMENUPOPUP:
      if (HIWORD(lp)) refreshSystemMenu(app, reinterpret_cast<HMENU>(wp));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The design files: files dropped on the window, and a design handed over
// by a second start. Nothing for any other message.
std::optional<LRESULT> designMessage(App& app, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_OPENHANDEDOVER:
      onOpenHandedOver(app);
      return 0;
    case WM_DROPFILES:
      onDropFiles(app, reinterpret_cast<HDROP>(wp));
      return 0;
    case WM_COPYDATA:
      return onCopyData(app, *reinterpret_cast<const COPYDATASTRUCT*>(lp)) ? TRUE : FALSE;
    default:
      return std::nullopt;
  }
}

}  // namespace

LRESULT wndProc(App& app, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Nothing may unwind through the system's dispatch code; the only thing
  // that can throw here is an allocation, and the message is then dropped.
  try {
    switch (msg) {
      case WM_DESTROY:
        onDestroy(app);
        return 0;
      case WM_PAINT:
        paint(app);
        return 0;
      case WM_CLOSE:
        onClose(app);
        return 0;
      case WM_DRAWITEM:
        paintButton(app, *reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
      case WM_COMMAND:
        onCommand(app, LOWORD(wp), HIWORD(wp));
        return 0;
      case WM_TIMER:
        onTimer(app, wp);
        return 0;
      case WM_CTLCOLORBTN:
        return reinterpret_cast<LRESULT>(app.brushBg.get());
      case WM_CTLCOLORSTATIC:
        return onCtlColorStatic(app, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
      case WM_JOBDONE:
        onJobDone(app);
        return 0;
      default:
        if (std::optional<LRESULT> r = desktopMessage(app, w, msg, wp, lp)) return *r;
        if (std::optional<LRESULT> r = unattendedMessage(app, msg, wp, lp)) return *r;
        if (std::optional<LRESULT> r = designMessage(app, msg, wp, lp)) return *r;
        break;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

void onDestroy(App& app) {
  removeTrayIcon(app);
  PostQuitMessage(0);
}

}  // namespace qv
