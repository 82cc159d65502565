#pragma once
// The window's place in the notification area, its menus, and starting
// with Windows.
//
// While the window runs it has an icon in the notification area: the
// program's icon, or the failed state after a failed upload, with a tooltip
// that tells the last upload's outcome (ui/tray_rules.h). A click on it, or
// on its balloon, brings the window back; the right button opens its menu.
// Minimising hides the window to the icon when the daily re-upload is on.
// When the taskbar (re)starts, the icon is added again.
//
// Menus are built from tables of entries (MenuEntry): the icon's menu, and
// the entries added to the window's system menu (Alt+Space). An entry's
// check mark and greying are decided each time its menu opens.
//
// Everything here runs on the window thread.
// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <span>
#include <string>

#include "base/scoped_win.h"
#include "win/app.h"

namespace qv {

// The icon's ID among the window's notification-area icons (it has one).
inline constexpr UINT kTrayIconId = 1;

// Adds the icon with its tooltip and version, replacing one the shell may
// still hold; false when the shell did not take it (no taskbar yet).
bool addTrayIcon(App& app);
// Removes the icon (WM_DESTROY).
void removeTrayIcon(App& app);
// Hands the tooltip and the icon of app.tray.state to the shell.
void updateTrayIcon(App& app);

// An upload ended (error empty on success): the icon's state and tooltip
// follow, and the balloon the rules ask for is shown.
void trayUploadEnded(App& app, bool daily, const std::string& error);

// WM_TRAY: clicks on the icon and on its balloon, and its menu.
void onTrayMessage(App& app, WPARAM wp, LPARAM lp);
// WM_SIZE: a minimised window hides to the icon when the daily re-upload is
// on and the icon is there (else it stays on the taskbar).
void onSize(App& app, WPARAM kind);
// The window back on the screen, restored and in front.
void showFromTray(App& app);

// What a menu entry does. RecentFiles stands for the list of recent design
// files (Recent1 and the four after it), followed by a separator when there
// are any.
enum class MenuAction : UINT {
  None,
  OpenWindow,
  UploadNow,
  OpenJournal,
  StartWithWindows,
  Exit,
  OpenDesign,
  SaveDesign,
  SaveDesignAs,
  RecentFiles,
  Recent1,
};

// One entry of a menu; MenuAction::None is a separator. `keys` names its
// keyboard shortcut (shown after a tab), when it has one.
struct MenuEntry {
  MenuAction action;
  const char* caption;
  const char* keys = nullptr;
};

// The icon's menu.
inline constexpr MenuEntry kTrayMenu[] = {
    {MenuAction::OpenWindow, "Mở cửa sổ"},
    {MenuAction::UploadNow, "Nạp lên máy in ngay"},
    {MenuAction::OpenJournal, "Mở nhật ký"},
    {MenuAction::None, nullptr},
    {MenuAction::StartWithWindows, "Khởi động cùng Windows"},
    {MenuAction::None, nullptr},
    {MenuAction::Exit, "Thoát"},
};

// What the window adds to its system menu, after a separator.
inline constexpr MenuEntry kSystemMenu[] = {
    {MenuAction::OpenDesign, "Mở mẫu phiếu…", "Ctrl+O"},
    {MenuAction::SaveDesign, "Lưu", "Ctrl+S"},
    {MenuAction::SaveDesignAs, "Lưu mẫu phiếu thành…", "Ctrl+Shift+S"},
    {MenuAction::None, nullptr},
    {MenuAction::RecentFiles, nullptr},
    {MenuAction::StartWithWindows, "Khởi động cùng Windows"},
};

// The keyboard shortcuts of the window (with Ctrl held, Alt not).
struct Shortcut {
  UINT key;    // virtual key
  bool shift;  // with Shift held
  MenuAction action;
};
inline constexpr Shortcut kShortcuts[] = {
    {'O', false, MenuAction::OpenDesign},
    {'S', false, MenuAction::SaveDesign},
    {'S', true, MenuAction::SaveDesignAs},
};

// The command ID of an action, in either menu: a multiple of 16 below
// 0xF000, as the system menu wants (it keeps the low four bits for itself).
constexpr UINT menuId(MenuAction a) { return 0x1000 + 0x10 * static_cast<UINT>(a); }

// The command ID of recent design file `index` (0-based).
constexpr UINT recentId(size_t index) { return menuId(MenuAction::Recent1) + 0x10 * static_cast<UINT>(index); }

// How an entry shows now: StartWithWindows checked from the registry;
// UploadNow greyed while a job runs or before a model is chosen; the
// entries that switch to another design file greyed while a job runs;
// OpenJournal greyed while there is no journal; OpenWindow the default.
struct EntryState {
  bool checked = false;
  bool enabled = true;
  bool isDefault = false;
};
EntryState entryState(const App& app, MenuAction a);

// A popup menu of the entries, in their states now.
win::Menu buildMenu(const App& app, std::span<const MenuEntry> entries);
// Adds kSystemMenu to the window's system menu, the recent design files in
// its place, each entry in its state now.
void addSystemMenuEntries(App& app);
// WM_INITMENUPOPUP of the system menu: its entries anew (the recent files
// change), in their states now.
void refreshSystemMenu(App& app, HMENU menu);
// WM_SYSCOMMAND: true when it was one of kSystemMenu's (and was done).
bool onSysCommand(App& app, WPARAM wp);

// Does what an entry says.
void runMenuAction(App& app, MenuAction a);

// A key of the message loop for the window `main`: F1 opens the guide and
// kShortcuts do their entries' actions when the key goes to the window or
// one of its controls. True when it was one of them (and was done).
bool onShortcut(HWND main, const MSG& msg);

// Opens the file for the operator (Options::openFile, else the system's
// program for it); false when nothing could.
bool openForOperator(const App& app, const std::string& path);

// Starting with Windows: the value "Quorvan" under HKEY_CURRENT_USER and
// Options::runKey, holding runCommand().
inline constexpr const wchar_t* kRunValue = L"Quorvan";
// The quoted path of the running program and " --tray".
std::wstring runCommand();
// Whether the value is there and starts this program.
bool startsWithWindows(const App& app);
// Writes the value (on) or removes it (off). Fails with a Vietnamese
// message when the registry refuses.
Status setStartWithWindows(const App& app, bool on);

}  // namespace qv
