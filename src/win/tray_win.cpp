// The window's icon in the notification area.
#include "win/tray.h"
// After windows.h, which it builds on.
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "base/wintext.h"
#include "win/jobs.h"

namespace qv {

namespace {

// How long the end of the program waits for the shell to remove the icon.
constexpr DWORD kShellWaitMs = 300;

bool notify(const App& app, DWORD message, NOTIFYICONDATAW& data) {
  if (app.options.notify) return app.options.notify(message, data);
  return Shell_NotifyIconW(message, &data) != FALSE;
}

NOTIFYICONDATAW iconData(const App& app) {
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof d;
  d.hWnd = app.hwndMain;
  d.uID = kTrayIconId;
  return d;
}

// A UTF-8 text into one of the structure's fixed fields, cut to fit (the
// rules already keep the texts short enough).
template <size_t N>
void copyField(wchar_t (&field)[N], const std::string& text) {
  const std::wstring w = u16(text);
  const size_t n = std::min(w.size(), N - 1);
  std::copy_n(w.c_str(), n, field);
  field[n] = L'\0';
}

HICON currentIcon(const App& app) {
  if (app.tray.state.failed)
    return app.tray.failedIcon ? app.tray.failedIcon.get() : LoadIconW(nullptr, IDI_WARNING);
  return app.iconSmall ? app.iconSmall.get() : LoadIconW(nullptr, IDI_APPLICATION);
}

// The icon of the failed state at the size of the small icon; the system's
// warning icon stands in when the program has none.
void loadFailedIcon(App& app) {
  if (app.tray.failedIcon) return;
  const int size = scaled(16, app.dpiScale);
  app.tray.failedIcon.reset(
      static_cast<HICON>(LoadImageW(app.hInst, MAKEINTRESOURCEW(2), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

void showMenu(App& app, POINT at) {
  win::Menu menu = buildMenu(app, kTrayMenu);
  if (!menu) return;
  // The menu closes when the operator clicks elsewhere only if the window
  // is in front while it is open; the message after it lets the menu's
  // own loop end cleanly.
  SetForegroundWindow(app.hwndMain);
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
      menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, app.hwndMain, nullptr));
  PostMessageW(app.hwndMain, WM_NULL, 0, 0);
  for (const MenuEntry& e : kTrayMenu)
    if (e.action != MenuAction::None && menuId(e.action) == chosen) runMenuAction(app, e.action);
}

}  // namespace

bool addTrayIcon(App& app) {
  if (!app.hwndMain) return false;
  loadFailedIcon(app);
  NOTIFYICONDATAW d = iconData(app);
  notify(app, NIM_DELETE, d);  // an icon left from before the taskbar restarted
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  d.uCallbackMessage = WM_TRAY;
  d.hIcon = currentIcon(app);
  copyField(d.szTip, app.tray.state.tip);
  app.tray.added = notify(app, NIM_ADD, d);
  if (!app.tray.added) return false;
  d.uVersion = NOTIFYICON_VERSION_4;
  app.tray.version4 = notify(app, NIM_SETVERSION, d);
  return true;
}

void removeTrayIcon(App& app) {
  if (!app.tray.added) return;
  app.tray.added = false;
  NOTIFYICONDATAW d = iconData(app);
  if (app.options.notify) {
    app.options.notify(NIM_DELETE, d);
    return;
  }
  // The shell may take its time to answer (busy; or Wine under X without a
  // window manager, which waits two seconds to hide its own tray window):
  // the end of the program waits for it only a moment. The request is on
  // its way either way, and the thread's copy of the data is its own.
  auto answered = std::make_shared<win::UniqueHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  try {
    std::thread([d, answered]() mutable {
      Shell_NotifyIconW(NIM_DELETE, &d);
      if (*answered) SetEvent(answered->get());
    }).detach();
  } catch (const std::exception&) {
    Shell_NotifyIconW(NIM_DELETE, &d);
    return;
  }
  if (*answered) WaitForSingleObject(answered->get(), kShellWaitMs);
}

void updateTrayIcon(App& app) {
  if (!app.tray.added) return;
  NOTIFYICONDATAW d = iconData(app);
  d.uFlags = NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  d.hIcon = currentIcon(app);
  copyField(d.szTip, app.tray.state.tip);
  notify(app, NIM_MODIFY, d);
}

void trayUploadEnded(App& app, bool daily, const std::string& error) {
  const std::optional<Balloon> balloon = afterUpload(app.tray.state, daily, error, app.now());
  updateTrayIcon(app);
  if (!balloon || !app.tray.added) return;
  NOTIFYICONDATAW d = iconData(app);
  d.uFlags = NIF_INFO;
  copyField(d.szInfoTitle, balloon->title);
  copyField(d.szInfo, balloon->text);
  d.dwInfoFlags = balloon->warning ? NIIF_WARNING : NIIF_INFO;
  notify(app, NIM_MODIFY, d);
}

// With NOTIFYICON_VERSION_4 the event is the low word of lParam and the
// place of the click is wParam; before it, lParam is the mouse message
// itself and the place must be asked for.
void onTrayMessage(App& app, WPARAM wp, LPARAM lp) {
  const UINT event = LOWORD(lp);
  POINT at{GET_X_LPARAM(wp), GET_Y_LPARAM(wp)};
  if (!app.tray.version4) GetCursorPos(&at);
  switch (event) {
    case WM_CONTEXTMENU:
      if (app.tray.version4) showMenu(app, at);
      break;
    case WM_RBUTTONUP:
      if (!app.tray.version4) showMenu(app, at);
      break;
    case NIN_SELECT:
    case NIN_KEYSELECT:
      if (app.tray.version4) showFromTray(app);
      break;
    case WM_LBUTTONUP:
      if (!app.tray.version4) showFromTray(app);
      break;
    case NIN_BALLOONUSERCLICK:
      showFromTray(app);
      break;
    default:
      break;
  }
}

void onSize(App& app, WPARAM kind) {
  if (kind == SIZE_MINIMIZED && app.tray.added && app.cfg.AutoDaily) ShowWindow(app.hwndMain, SW_HIDE);
}

void showFromTray(App& app) {
  ShowWindow(app.hwndMain, IsIconic(app.hwndMain) || !IsWindowVisible(app.hwndMain) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(app.hwndMain);
}

}  // namespace qv
