#pragma once
// The fixture of the window tests: the real main window, created in the test
// process (hidden unless a test shows it), its settings in a file of the
// test's own, the print queues and the clock from the test, and helpers that
// send what the controls would send.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/wintext.h"
#include "choice_names.h"
#include "win/app.h"
#include "win/controls.h"
#include "win/form.h"
#include "win/jobs.h"

namespace qv::wintest {

// What the window handed to the notification area (Options::notify).
struct NotifyCall {
  DWORD message = 0;
  UINT flags = 0;
  std::string tip, infoTitle, info;
  DWORD infoFlags = 0;
  HICON icon = nullptr;
  UINT callback = 0;
  UINT version = 0;
};

inline std::string tempPath(const std::string& name) {
  wchar_t dir[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, dir);
  return fromWide(dir) + "quorvan-wintest-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initProcess(); }

  // Drops what earlier windows left in the thread's queue (a WM_QUIT from
  // their WM_DESTROY would end the next modal loop at once).
  static void drain() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  void SetUp() override {
    drain();
    settings = tempPath(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".json"));
    journalFile = settings.substr(0, settings.size() - 5) + ".log";
    runKey = L"Software\\Quorvan-tests\\Run-" + std::to_wstring(GetCurrentProcessId());
    removeFiles();
  }
  void removeFiles() const {
    const std::string recent = settings.substr(0, settings.size() - 5) + ".recent";
    for (const std::string& f : {settings, settings + ".tmp", journalFile, journalFile + ".1", recent}) {
      DeleteFileW(u16(f).c_str());
      RemoveDirectoryW(u16(f).c_str());
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, runKey.c_str());
  }
  void TearDown() override {
    app.reset();
    // A job still running belongs to no window now; let it end so it cannot
    // meet the next test's listener.
    for (int i = 0; i < 1000 && runningJobTasks() > 0; ++i) Sleep(10);
    drain();
    removeFiles();
  }

  // Creates the window and lets it finish starting (WM_STARTED); the print
  // queues and the clock come from the test, and so may the DPI scale and
  // the work area.
  void start(std::optional<double> scale = 1.0, std::optional<RECT> workArea = std::nullopt) {
    Options o;
    o.settingsPath = settings;
    o.printers = [this] { return queues; };
    o.clock = [this] {
      ++clockCalls;
      return clockNow;
    };
    o.link = link;
    o.dpiScale = scale;
    o.workArea = workArea;
    o.show = false;
    o.startInTray = startInTray;
    o.notify = [this](DWORD message, const NOTIFYICONDATAW& d) {
      notified.push_back({message, d.uFlags, fromWide(d.szTip), fromWide(d.szInfoTitle), fromWide(d.szInfo),
                          d.dwInfoFlags, d.hIcon, d.uCallbackMessage, d.uVersion});
      return shellTakes;
    };
    o.openFile = [this](const std::string& path) {
      opened.push_back(path);
      return true;
    };
    o.runKey = runKey;
    o.designPath = designArg;
    if (chooser) o.chooseFile = chooser;
    app = std::make_unique<App>(std::move(o));
    ASSERT_TRUE(createApp(*app));
    pump(0);
  }

  // Puts cfg into the form as start-up does.
  void fill(const Config& c) {
    app->cfg = c;
    writeUI(*app);
  }

  HWND h(int id) const { return app->item(id); }

  // An edit of the form (Model Tuvo, a line's text) that only a save of the
  // form brings into the settings file, and the check that the file has it.
  void editForm() {
    choose(idModel, 3);
    type(lineBase(1), "Phòng khám số 2");
  }
  void expectFormSaved() const {
    bool read = false;
    const Config saved = loadConfigFrom(settings, &read);
    ASSERT_TRUE(read) << "the settings file was not written";
    EXPECT_EQ(saved.Lines[1].Text, "Phòng khám số 2");
    EXPECT_TRUE(saved.ModelSet);
    EXPECT_EQ(saved.Brand, Model::Tuvo);
  }

  // The control whose caption is `text` (the first one in creation order).
  HWND byCaption(const std::string& text) const {
    for (HWND c : app->controls)
      if (getText(c) == text) return c;
    return nullptr;
  }

  // What the control would send its parent after the operator's action.
  void notify(int id, int code) {
    SendMessageW(app->hwndMain, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(h(id)));
  }
  void choose(int id, int index) {
    cbSet(*app, id, index);
    notify(id, CBN_SELCHANGE);
  }
  void type(int id, const std::string& text) { setText(h(id), text); }

  // Runs the message loop for `ms` milliseconds (0: what is queued now).
  void pump(int ms) {
    pumpUntil([] { return false; }, ms);
  }
  // Runs the message loop until `done` holds or `ms` milliseconds have
  // passed; whether `done` held.
  template <class F>
  bool pumpUntil(F done, int ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) continue;
        dispatchMessage(app ? app->hwndMain : nullptr, m);
      }
      if (done()) return true;
      if (static_cast<int>(end - GetTickCount()) <= 0) return false;
      Sleep(10);
    }
  }

  // Where a control stands in the client area, in pixels.
  RECT inClient(HWND c) const {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(HWND_DESKTOP, app->hwndMain, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Where a control stands in the content, in layout units.
  lrect at(HWND c) const {
    RECT r = inClient(c);
    OffsetRect(&r, app->scroll.x, app->scroll.y);
    auto lu = [&](LONG v) { return static_cast<int>(std::lround(v / app->scale)); };
    return {lu(r.left), lu(r.top), lu(r.right - r.left), lu(r.bottom - r.top)};
  }
  static bool shown(HWND c) { return c && (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE); }
  static bool enabled(HWND c) { return c && IsWindowEnabled(c); }

  std::string settings, journalFile;
  std::wstring runKey;  // in place of the real Run key
  std::vector<std::string> queues;
  // The notification area: what it was asked, and whether it takes it.
  std::vector<NotifyCall> notified;
  bool shellTakes = true;
  bool startInTray = false;
  std::vector<std::string> opened;  // files the window opened for the operator
  // The file dialogs' answers (none: the system's dialogs), and the design
  // file of the command line, for the next start().
  std::function<std::optional<std::string>(FileDialog, const std::string&)> chooser;
  std::string designArg;
  int clockCalls = 0;
  LocalTime clockNow{2024, 5, 6, 7, 8, 9};
  LinkOptions link;  // for the jobs of the next start()
  std::unique_ptr<App> app;
};

}  // namespace qv::wintest
