// Design files: opening, saving, the recent list, the title, files dropped
// on the window and paths handed over by a second start.
// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
// clang-format on

#include <utility>
#include <vector>

#include "base/fileio.h"
#include "base/scoped_win.h"
#include "base/wintext.h"
#include "win/controls.h"
#include "win/design.h"
#include "win/form.h"
#include "win/paint.h"
#include "win/tray.h"

namespace qv {

namespace {

struct DragFinishFn {
  void operator()(HDROP h) const { DragFinish(h); }
};

// Paths on Windows do not tell letter case apart.
bool samePath(std::string_view a, std::string_view b) {
  const std::wstring wa = u16(a), wb = u16(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()), TRUE) ==
         CSTR_EQUAL;
}

std::string recentListPath(const App& app) {
  std::string p = defaultSettingsPath(app);
  if (p.ends_with(".json")) p.resize(p.size() - 5);
  return p + ".recent";
}

// The list is a convenience: a list that cannot be written costs nothing
// else.
void keepRecent(App& app, std::vector<std::string> list) {
  app.recent = std::move(list);
  files::saveText(recentText(app.recent), recentListPath(app));
  addSystemMenuEntries(app);
}

bool refusedWhileBusy(App& app) {
  if (!app.busy) return false;
  showStatus(app, "Lỗi: máy in đang nhận lệnh – mở hoặc lưu mẫu phiếu khác khi xong.", colErr);
  return true;
}

std::string nameOf(const std::string& path) { return std::string(fileName(path)); }

// full becomes the file edited (none but the default when it is that one)
// and heads the recent list.
void makeCurrent(App& app, const std::string& full) {
  app.designPath = samePath(full, defaultSettingsPath(app)) ? "" : full;
  keepRecent(app, addRecent(app.recent, full, samePath));
}

// The file edited from now on: the form shows it, the title names it, it
// heads the recent list, and the notification area tells its last upload.
void switchTo(App& app, const std::string& full, LoadedConfig loaded) {
  makeCurrent(app, full);
  app.cfg = std::move(loaded.cfg);
  app.journalWarned = false;
  writeUI(app);
  selectSavedPrinter(app);
  refresh(app);
  app.tray.state = trayAtStart(app.cfg.LastUpload);
  if (app.tray.added) updateTrayIcon(app);
  setTitle(app);
  if (loaded.warning.empty())
    showStatus(app, "Đã mở mẫu phiếu " + nameOf(full) + ".", colMuted);
  else
    showStatus(app, "Cảnh báo: " + loaded.warning, colErr);
}

struct DialogSetup {
  const char* title;
  const char* filterName;
  const char* filter;
  DWORD flags;
};

// Every dialog leaves the current folder alone (OFN_NOCHANGEDIR): relative
// logo paths of older files are read from it.
DialogSetup dialogSetup(FileDialog kind) {
  constexpr DWORD kOpen = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  switch (kind) {
    case FileDialog::Logo:
      return {"Chọn file logo", "Ảnh logo (*.bmp;*.png;*.jpg)", "*.bmp;*.png;*.jpg;*.jpeg", kOpen};
    case FileDialog::OpenDesign:
      return {"Mở mẫu phiếu", "Mẫu phiếu (*.json)", "*.json", kOpen};
    case FileDialog::SaveDesign:
      break;
  }
  return {"Lưu mẫu phiếu thành", "Mẫu phiếu (*.json)", "*.json",
          OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR};
}

std::optional<std::string> systemDialog(const App& app, FileDialog kind, const std::string& current) {
  const DialogSetup setup = dialogSetup(kind);
  const std::wstring filter = utf16z({setup.filterName, setup.filter, "Tất cả", "*.*"});
  const std::wstring title = u16(setup.title);
  const std::wstring folder = u16(files::folderOf(current));
  std::vector<wchar_t> file(1024, L'\0');
  // The save dialog proposes the current file's name.
  if (kind == FileDialog::SaveDesign) {
    const std::wstring name = u16(fileName(current));
    if (name.size() < file.size()) std::copy(name.begin(), name.end(), file.begin());
  }
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = app.hwndMain;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrDefExt = kind == FileDialog::Logo ? nullptr : L"json";
  ofn.Flags = setup.flags;
  const BOOL chosen = kind == FileDialog::SaveDesign ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!chosen) return std::nullopt;
  return fromWide(std::wstring_view(file.data(), file.size()));
}

// A picture where the form has a logo: Model Pelo's image kind and Model
// Tuvo, where "Chọn ảnh…" is shown and enabled.
bool formTakesLogo(const App& app) {
  HWND browse = app.item(idLogoBrowse);
  return browse && (GetWindowLongW(browse, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(browse);
}

void dropLogo(App& app, const std::string& path) {
  if (!formTakesLogo(app)) {
    showStatus(app, "Lỗi: phiếu này không in logo (logo có ở Model Pelo kiểu in Ảnh và Model Tuvo).", colErr);
    return;
  }
  setLogo(app, path);
}

}  // namespace

std::string fullPath(const std::string& path) {
  const std::wstring w = u16(path);
  const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::vector<wchar_t> buf(n, L'\0');
  const DWORD got = GetFullPathNameW(w.c_str(), n, buf.data(), nullptr);
  if (got == 0 || got >= n) return path;
  return fromWide(std::wstring_view(buf.data(), got));
}

std::optional<std::string> takeStartDesign(App& app) {
  if (const auto text = files::readAll(recentListPath(app))) app.recent = parseRecent(*text);
  if (app.options.designPath.empty()) return std::nullopt;
  const std::string full = fullPath(app.options.designPath);
  const std::optional<files::Target> there = files::inspect(full);
  if (!there || !there->exists) {
    app.recent = dropRecent(app.recent, full, samePath);
    return "Lỗi: không có tệp mẫu phiếu " + full;
  }
  makeCurrent(app, full);
  return std::nullopt;
}

void setTitle(const App& app) {
  if (app.hwndMain) SetWindowTextW(app.hwndMain, u16(windowTitle(app.designPath)).c_str());
}

bool openDesign(App& app, const std::string& path) {
  if (refusedWhileBusy(app)) return false;
  const std::string full = fullPath(path);
  // The form goes to its own file first; when the file to open is that one,
  // it is then read as just saved.
  readUI(app);
  saveSettings(app);
  LoadedConfig loaded = loadConfigFile(full);
  if (loaded.state == SettingsFile::Missing) {
    keepRecent(app, dropRecent(app.recent, full, samePath));
    showStatus(app, "Lỗi: không có tệp mẫu phiếu " + full, colErr);
    return false;
  }
  if (loaded.state == SettingsFile::Unreadable) {
    showStatus(app, "Lỗi: " + loaded.warning, colErr);
    return false;
  }
  switchTo(app, full, std::move(loaded));
  return true;
}

void openDesignDialog(App& app) {
  if (refusedWhileBusy(app)) return;
  if (const auto path = chooseFile(app, FileDialog::OpenDesign)) openDesign(app, *path);
}

void openRecent(App& app, size_t index) {
  if (index >= app.recent.size()) return;
  const std::string path = app.recent[index];  // the list changes meanwhile
  openDesign(app, path);
}

void saveDesign(App& app) {
  readUI(app);
  const std::string path = settingsPathOf(app);
  const Result<SavedConfig> saved = saveConfigFile(app.cfg, path);
  if (!saved) {
    showStatus(app, "Lỗi: " + saved.error().msg, colErr);
    return;
  }
  std::string text = "Đã lưu mẫu phiếu " + nameOf(path);
  if (!saved->keptAs.empty()) text += " (tệp hỏng trước đó giữ lại thành " + nameOf(saved->keptAs) + ")";
  showStatus(app, text + ".", colOK);
}

void saveDesignAs(App& app) {
  if (refusedWhileBusy(app)) return;
  const std::optional<std::string> chosen = chooseFile(app, FileDialog::SaveDesign);
  if (!chosen) return;
  const std::string full = fullPath(*chosen);
  readUI(app);
  Config c = app.cfg;
  if (const std::string moved = logoPathMoved(c.Logo, settingsPathOf(app), full); moved != c.Logo)
    c.Logo = fullPath(moved);
  const Result<SavedConfig> saved = saveConfigFile(c, full);
  if (!saved) {
    showStatus(app, "Lỗi: " + saved.error().msg, colErr);
    return;
  }
  if (c.Logo != app.cfg.Logo) setText(app.item(idLogo), c.Logo);
  app.cfg = std::move(c);
  makeCurrent(app, full);
  setTitle(app);
  refresh(app);
  showStatus(app, "Đã lưu mẫu phiếu " + nameOf(full) + ".", colOK);
}

std::optional<std::string> chooseFile(App& app, FileDialog kind) {
  // The logo dialog starts where the system leaves it, as it always has.
  const std::string current = kind == FileDialog::Logo ? std::string() : settingsPathOf(app);
  if (app.options.chooseFile) return app.options.chooseFile(kind, current);
  return systemDialog(app, kind, current);
}

void onDropFiles(App& app, HDROP drop) {
  const win::Scoped<HDROP, DragFinishFn> owned(drop);
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return;
  const UINT n = DragQueryFileW(drop, 0, nullptr, 0);
  std::vector<wchar_t> buf(static_cast<size_t>(n) + 1, L'\0');
  if (DragQueryFileW(drop, 0, buf.data(), n + 1) == 0) return;
  const std::string path = fromWide(std::wstring_view(buf.data(), n));
  switch (droppedKind(path)) {
    case Dropped::Design:
      openDesign(app, path);
      return;
    case Dropped::Logo:
      dropLogo(app, path);
      return;
    case Dropped::Other:
      break;
  }
  showStatus(app,
             "Lỗi: không dùng được tệp " + nameOf(path) +
                 " – thả một ảnh (.bmp, .png, .jpg) để làm logo, hoặc một mẫu phiếu .json để mở.",
             colErr);
}

bool onCopyData(App& app, const COPYDATASTRUCT& data) {
  if (data.dwData != kHandOverDesign || data.cbData == 0 || data.cbData > kMaxHandedOverBytes || !data.lpData)
    return false;
  // Opened once the second start has its answer: it need not wait for it.
  app.handedOver = std::string(static_cast<const char*>(data.lpData), data.cbData);
  PostMessageW(app.hwndMain, WM_OPENHANDEDOVER, 0, 0);
  return true;
}

void onOpenHandedOver(App& app) {
  const std::string path = std::exchange(app.handedOver, {});
  if (path.empty()) return;
  showFromTray(app);
  openDesign(app, path);
}

bool handOverDesign(HWND running, const std::string& path) {
  const std::string full = fullPath(path);
  if (full.empty() || full.size() > kMaxHandedOverBytes) return false;
  COPYDATASTRUCT data{};
  data.dwData = kHandOverDesign;
  data.cbData = static_cast<DWORD>(full.size());
  data.lpData = const_cast<char*>(full.data());
  DWORD_PTR result = 0;
  // A window that hangs must not hang this start too.
  constexpr UINT kWaitMs = 10000;
  return SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kWaitMs,
                             &result) != 0 &&
         result != 0;
}

std::string designRequested(const wchar_t* commandLine) {
  int n = 0;
  LPWSTR* raw = CommandLineToArgvW(commandLine, &n);
  const win::Scoped<LPWSTR*, win::LocalFreeFn> args(raw);
  if (!raw) return "";
  for (int i = 1; i < n; ++i)
    if (std::wstring_view(raw[i]).substr(0, 2) != L"--") return fromWide(raw[i]);
  return "";
}

}  // namespace qv
