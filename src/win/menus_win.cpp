// The notification-area icon's menu, the window's own system-menu entries,
// and the registry value that starts the program with Windows.
#include <cwctype>
#include <string>

#include "base/fileio.h"
#include "base/wintext.h"
#include "journal/journal.h"
#include "win/form.h"
#include "win/handlers.h"
#include "win/jobs.h"
#include "win/paint.h"
#include "win/tray.h"

namespace qv {

namespace {

std::string journalPath(const App& app) { return journal::pathFor(settingsPathOf(app)); }

bool openWithSystem(const std::string& path) {
  const std::wstring file = u16(path);
  // ShellExecuteW reports success with a value above 32. Without a program
  // for .log files, Notepad, which every Windows has.
  auto ok = [](HINSTANCE h) { return reinterpret_cast<INT_PTR>(h) > 32; };
  if (ok(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL))) return true;
  const std::wstring quoted = L"\"" + file + L"\"";
  return ok(ShellExecuteW(nullptr, L"open", L"notepad.exe", quoted.c_str(), nullptr, SW_SHOWNORMAL));
}

void openJournal(App& app) {
  const std::string path = journalPath(app);
  const bool opened = app.options.openFile ? app.options.openFile(path) : openWithSystem(path);
  if (!opened) setStatus(app, "Lỗi: không mở được nhật ký " + path, colErr);
}

void toggleStartWithWindows(App& app) {
  const bool on = !startsWithWindows(app);
  if (Status s = setStartWithWindows(app, on); !s) setStatus(app, "Lỗi: " + s.error().msg, colErr);
}

UINT stateFlags(const EntryState& s) {
  return (s.checked ? MFS_CHECKED : MFS_UNCHECKED) | (s.enabled ? MFS_ENABLED : MFS_GRAYED) |
         (s.isDefault ? MFS_DEFAULT : 0u);
}

void setEntry(HMENU menu, const MenuEntry& e, const EntryState& s) {
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_STATE;
  mi.fState = stateFlags(s);
  SetMenuItemInfoW(menu, menuId(e.action), FALSE, &mi);
}

std::wstring lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

}  // namespace

EntryState entryState(const App& app, MenuAction a) {
  EntryState s;
  switch (a) {
    case MenuAction::OpenWindow:
      s.isDefault = true;
      break;
    case MenuAction::UploadNow:
      s.enabled = !app.busy && app.cfg.ModelSet;
      break;
    case MenuAction::OpenJournal:
      s.enabled = files::exists(journalPath(app));
      break;
    case MenuAction::StartWithWindows:
      s.checked = startsWithWindows(app);
      break;
    case MenuAction::None:
    case MenuAction::Exit:
      break;
  }
  return s;
}

win::Menu buildMenu(const App& app, std::span<const MenuEntry> entries) {
  win::Menu menu(CreatePopupMenu());
  if (!menu) return menu;
  for (const MenuEntry& e : entries) {
    if (e.action == MenuAction::None) {
      AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    AppendMenuW(menu.get(), MF_STRING, menuId(e.action), u16(e.caption).c_str());
    setEntry(menu.get(), e, entryState(app, e.action));
  }
  return menu;
}

void addSystemMenuEntries(App& app) {
  HMENU sys = GetSystemMenu(app.hwndMain, FALSE);
  if (!sys) return;
  AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
  for (const MenuEntry& e : kSystemMenu) AppendMenuW(sys, MF_STRING, menuId(e.action), u16(e.caption).c_str());
}

void refreshSystemMenu(const App& app, HMENU menu) {
  for (const MenuEntry& e : kSystemMenu) setEntry(menu, e, entryState(app, e.action));
}

bool onSysCommand(App& app, WPARAM wp) {
  const UINT id = static_cast<UINT>(wp & 0xFFF0);
  for (const MenuEntry& e : kSystemMenu) {
    if (menuId(e.action) != id) continue;
    runMenuAction(app, e.action);
    return true;
  }
  return false;
}

void runMenuAction(App& app, MenuAction a) {
  switch (a) {
    case MenuAction::OpenWindow:
      showFromTray(app);
      break;
    case MenuAction::UploadNow:
      run(app, Job::Upload);
      break;
    case MenuAction::OpenJournal:
      openJournal(app);
      break;
    case MenuAction::StartWithWindows:
      toggleStartWithWindows(app);
      break;
    case MenuAction::Exit:
      onClose(app);
      break;
    case MenuAction::None:
      break;
  }
}

std::wstring runCommand() {
  const std::optional<std::string> exe = files::exePath();
  return exe ? L"\"" + u16(*exe) + L"\" --tray" : std::wstring();
}

bool startsWithWindows(const App& app) {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, app.options.runKey.c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
    return false;
  const win::RegKey key(raw);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.get(), kRunValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.get(), kRunValue, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  value.resize(value.find(L'\0'));  // the stored terminator, or the one added
  // Paths on Windows do not tell letter case apart.
  return lower(value) == lower(runCommand());
}

Status setStartWithWindows(const App& app, bool on) {
  HKEY raw = nullptr;
  const auto refused = [&] {
    return fail(on ? "không bật được khởi động cùng Windows (registry từ chối)"
                   : "không tắt được khởi động cùng Windows (registry từ chối)");
  };
  if (RegCreateKeyExW(HKEY_CURRENT_USER, app.options.runKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw,
                      nullptr) != ERROR_SUCCESS)
    return refused();
  win::RegKey key(raw);
  if (!on) {
    const LONG r = RegDeleteValueW(key.get(), kRunValue);
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND ? Status{} : refused();
  }
  const std::wstring command = runCommand();
  if (command.empty()) return refused();
  const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(key.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes) !=
      ERROR_SUCCESS)
    return refused();
  return {};
}

}  // namespace qv
