// The notification-area icon's menu, the window's own system-menu entries,
// and the registry value that starts the program with Windows.
#include <cwctype>
#include <optional>
#include <string>

#include "base/fileio.h"
#include "base/wintext.h"
#include "journal/journal.h"
#include "win/design.h"
#include "win/form.h"
#include "win/handlers.h"
#include "win/jobs.h"
#include "win/paint.h"
#include "win/tray.h"

namespace qv {

namespace {

// The journal sits beside the settings file; openJournal opens this path, and entryState enables
// the journal entry only while a file exists here.
std::string journalPath(const App& app) { return journal::pathFor(settingsPathOf(app)); }

bool openWithSystem(const std::string& path) {
  const std::wstring file = u16(path);
  // ShellExecuteW reports success with a value above 32. Without a program
  // for .log files, Notepad, which every Windows has.
  auto ok = [](HINSTANCE h) { return reinterpret_cast<INT_PTR>(h) > 32; };
  if (ok(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL))) return true;
  // The quotes keep a path with spaces as one argument to Notepad.
  const std::wstring quoted = L"\"" + file + L"\"";
  return ok(ShellExecuteW(nullptr, L"open", L"notepad.exe", quoted.c_str(), nullptr, SW_SHOWNORMAL));
}

void openJournal(App& app) {
  const std::string path = journalPath(app);
  // openForOperator uses options.openFile when one is set, so this message covers both ways of
  // opening.
  if (!openForOperator(app, path)) setStatus(app, "Lỗi: không mở được nhật ký " + path, colErr);
}

void toggleStartWithWindows(App& app) {
  // The new state comes from what the registry holds now, not from a stored flag, so a value
  // changed outside the program is toggled correctly.
  const bool on = !startsWithWindows(app);
  if (Status s = setStartWithWindows(app, on); !s) setStatus(app, "Lỗi: " + s.error().msg, colErr);
}

// Each EntryState field picks one MFS flag; a non-default entry adds nothing for the default bit.
UINT stateFlags(const EntryState& s) {
  return (s.checked ? MFS_CHECKED : MFS_UNCHECKED) | (s.enabled ? MFS_ENABLED : MFS_GRAYED) |
         (s.isDefault ? MFS_DEFAULT : 0u);
}

// Only the state is set (MIIM_STATE), found by command ID (FALSE), so the caption already appended
// stays as it is.
void setEntry(HMENU menu, UINT id, const EntryState& s) {
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_STATE;
  mi.fState = stateFlags(s);
  SetMenuItemInfoW(menu, id, FALSE, &mi);
}

// Lowers each UTF-16 unit on its own; used only to compare the registry value with runCommand.
std::wstring lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// The guide travels beside the program (the zip, the installer).
void openGuide(App& app) {
  const std::string path = files::joinPath(files::exeFolder().value_or(""), kGuideFile);
  if (!openForOperator(app, path)) showStatus(app, "Lỗi: không mở được hướng dẫn " + path, colErr);
}

// The shortcut follows a tab, which the menu shows aligned on the right: caption "Save" with keys
// "Ctrl+S" gives L"Save\tCtrl+S".
std::wstring caption(const MenuEntry& e) {
  std::wstring text = u16(e.caption);
  if (e.keys) text += L"\t" + u16(e.keys);
  return text;
}

// Removes what the window added to the system menu, then adds it anew: the
// recent files come and go.
void fillSystemMenu(App& app, HMENU sys) {
  // A negative base means not yet recorded: the first call takes the system's own item count, and
  // later calls delete by position from there. With a base of 7 and 12 items, position 7 is
  // deleted five times; the break stops the loop if a deletion fails.
  if (app.systemMenuBase < 0) app.systemMenuBase = GetMenuItemCount(sys);
  while (GetMenuItemCount(sys) > app.systemMenuBase)
    if (!DeleteMenu(sys, static_cast<UINT>(app.systemMenuBase), MF_BYPOSITION)) break;
  // This separator parts the system's own items from the window's.
  AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
  for (const MenuEntry& e : kSystemMenu) {
    if (e.action == MenuAction::None) {
      AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
    } else if (e.action == MenuAction::RecentFiles) {
      // At most kRecentFiles entries are shown, however many app.recent holds, each with the
      // RecentFiles entry's state, so they are greyed while a job runs.
      for (size_t i = 0; i < app.recent.size() && i < kRecentFiles; ++i) {
        AppendMenuW(sys, MF_STRING, recentId(i), u16(recentCaption(i, app.recent[i])).c_str());
        setEntry(sys, recentId(i), entryState(app, e.action));
      }
      // With no recent files, no second separator is added.
      if (!app.recent.empty()) AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(sys, MF_STRING, menuId(e.action), caption(e).c_str());
      setEntry(sys, menuId(e.action), entryState(app, e.action));
    }
  }
}

// The recent file a command ID stands for, if it is one.
std::optional<size_t> recentIndex(UINT id) {
  // recentId gives the IDs of the recent entries; any other ID yields nullopt.
  for (size_t i = 0; i < kRecentFiles; ++i)
    if (recentId(i) == id) return i;
  return std::nullopt;
}

}  // namespace

EntryState entryState(const App& app, MenuAction a) {
  EntryState s;
  // Fields not set by a case keep the values EntryState starts with.
  switch (a) {
    case MenuAction::OpenWindow:
      s.isDefault = true;
      break;
    case MenuAction::UploadNow:
      // The same conditions under which run starts a job, so a greyed entry matches a click that
      // would do nothing.
      s.enabled = !app.busy && app.cfg.ModelSet;
      break;
    case MenuAction::OpenJournal:
      // Checked each time the menu is built, so the entry follows the file appearing.
      s.enabled = files::exists(journalPath(app));
      break;
    case MenuAction::StartWithWindows:
      s.checked = startsWithWindows(app);
      break;
    case MenuAction::OpenDesign:
    case MenuAction::SaveDesignAs:
    case MenuAction::RecentFiles:
    case MenuAction::Recent1:
      s.enabled = !app.busy;
      break;
    case MenuAction::None:
    case MenuAction::Exit:
    case MenuAction::SaveDesign:
      break;
  }
  return s;
}

win::Menu buildMenu(const App& app, std::span<const MenuEntry> entries) {
  win::Menu menu(CreatePopupMenu());
  // Without a menu handle the empty Menu is returned; callers must check it before showing it.
  if (!menu) return menu;
  for (const MenuEntry& e : entries) {
    if (e.action == MenuAction::None) {
      AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    AppendMenuW(menu.get(), MF_STRING, menuId(e.action), caption(e).c_str());
    setEntry(menu.get(), menuId(e.action), entryState(app, e.action));
  }
  return menu;
}

void addSystemMenuEntries(App& app) {
  if (HMENU sys = GetSystemMenu(app.hwndMain, FALSE)) fillSystemMenu(app, sys);
}

void refreshSystemMenu(App& app, HMENU menu) {
  // Only this window's system menu is refilled; any other menu passes through unchanged.
  if (menu == GetSystemMenu(app.hwndMain, FALSE)) fillSystemMenu(app, menu);
}

bool onSysCommand(App& app, WPARAM wp) {
  // The low four bits of a system command are used by the system, so the window's IDs must have
  // them clear to match here.
  const UINT id = static_cast<UINT>(wp & 0xFFF0);
  // Recent-file IDs are tried before the fixed entries.
  if (const std::optional<size_t> i = recentIndex(id)) {
    openRecent(app, *i);
    return true;
  }
  for (const MenuEntry& e : kSystemMenu) {
    // None and RecentFiles have no command of their own to match.
    if (e.action == MenuAction::None || e.action == MenuAction::RecentFiles || menuId(e.action) != id) continue;
    runMenuAction(app, e.action);
    return true;
  }
  // False for IDs that are not the window's, such as the system's own commands.
  return false;
}

bool onShortcut(HWND main, const MSG& msg) {
  // Only key-downs aimed at the main window or one of its descendants count.
  if (msg.message != WM_KEYDOWN || (msg.hwnd != main && !IsChild(main, msg.hwnd))) return false;
  App* app = appOf(main);
  if (!app) return false;
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  // Any key with Alt held is left to the menus and the system.
  if (down(VK_MENU)) return false;
  // F1 opens the guide only alone; with Ctrl it goes to the table below, with Shift only it is not
  // a shortcut.
  if (msg.wParam == VK_F1 && !down(VK_CONTROL) && !down(VK_SHIFT)) {
    openGuide(*app);
    return true;
  }
  if (!down(VK_CONTROL)) return false;
  for (const Shortcut& k : kShortcuts) {
    // Shift must match exactly, so the same key with and without Shift can be two shortcuts.
    if (k.key != msg.wParam || k.shift != down(VK_SHIFT)) continue;
    runMenuAction(*app, k.action);
    return true;
  }
  return false;
}

bool openForOperator(const App& app, const std::string& path) {
  return app.options.openFile ? app.options.openFile(path) : openWithSystem(path);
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
      // Exit goes through onClose, so the form is read and saved as when the window is closed.
      onClose(app);
      break;
    case MenuAction::OpenDesign:
      openDesignDialog(app);
      break;
    case MenuAction::SaveDesign:
      saveDesign(app);
      break;
    case MenuAction::SaveDesignAs:
      saveDesignAs(app);
      break;
    case MenuAction::Recent1:
      // Recent1 is the most recent file, index 0.
      openRecent(app, 0);
      break;
    case MenuAction::None:
    case MenuAction::RecentFiles:
      break;
  }
}

std::wstring runCommand() {
  const std::optional<std::string> exe = files::exePath();
  // The quotes keep a path with spaces as one token; --tray starts in the notification area. Empty
  // when the program's path is unknown.
  return exe ? L"\"" + u16(*exe) + L"\" --tray" : std::wstring();
}

bool startsWithWindows(const App& app) {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, app.options.runKey.c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
    return false;
  const win::RegKey key(raw);
  // The first query passes no buffer and only learns the type and size in bytes.
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.get(), kRunValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  // One unit more than the stored size guarantees a terminator: 20 bytes give 10 units plus 1.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  // The second query is told the buffer's size in bytes, not units.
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
    // A value that is already absent counts as turned off.
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND ? Status{} : refused();
  }
  const std::wstring command = runCommand();
  // Without the program's path there is no command to store.
  if (command.empty()) return refused();
  // The byte count includes the terminating NUL: a command of 30 units is stored as 62 bytes.
  const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(key.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes) !=
      ERROR_SUCCESS)
    return refused();
  return {};
}

}  // namespace qv
