#pragma once
// The main window's procedure and the named handlers it dispatches to.
#include <windows.h>

#include "win/app.h"

namespace qv {

// The procedure of the main window for a window that has its App.
LRESULT wndProc(App& app, HWND w, UINT msg, WPARAM wp, LPARAM lp);

// WM_CLOSE: the form is read and saved, then the window is destroyed; no
// question is asked.
void onClose(App& app);
// WM_QUERYENDSESSION is answered yes; WM_ENDSESSION for a session that
// ends reads and saves the form as closing does (the window is not
// destroyed: the system ends the program).
void onEndSession(App& app, bool ending);
// WM_STARTED: adds the notification-area icon (a --tray start without one
// shows the window minimised instead), fills the print queue box and draws
// the first preview.
void onStarted(App& app);
// WM_DESTROY: removes the notification-area icon and ends the message loop.
void onDestroy(App& app);
// WM_COMMAND from control `id` with notification `code`.
void onCommand(App& app, int id, int code);
// WM_TIMER: kTimerDebounce (the edit debounce), kTimerTick (the 30-second
// tick); others do nothing.
void onTimer(App& app, UINT_PTR timer);
// WM_DRAWITEM for the owner-drawn buttons.
void paintButton(App& app, const DRAWITEMSTRUCT& d);

}  // namespace qv
