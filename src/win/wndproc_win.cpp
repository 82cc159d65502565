#include <new>

#include "win/handlers.h"
#include "win/jobs.h"
#include "win/paint.h"

namespace qv {

namespace {

LRESULT onCtlColorStatic(App& app, HDC dc, HWND control) {
  const StaticColours c = staticColours(app, control);
  SetTextColor(dc, c.text);
  SetBkColor(dc, c.back);
  return reinterpret_cast<LRESULT>(c.brush);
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
        break;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

void onDestroy(App&) { PostQuitMessage(0); }

}  // namespace qv
