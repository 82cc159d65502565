#include <new>

#include "win/handlers.h"

namespace qv {

LRESULT wndProc(App& app, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Nothing may unwind through the system's dispatch code; the only thing
  // that can throw here is an allocation, and the message is then dropped.
  try {
    switch (msg) {
      case WM_DESTROY:
        onDestroy(app);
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
