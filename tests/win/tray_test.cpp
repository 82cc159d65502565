// The window left to run unattended: the journal line of every job, the
// icon in the notification area (tooltip, failed state, balloons), its
// menu and the system menu's entry, minimising to the icon, --tray, and the
// Run value that starts the program with Windows.
#include "win/tray.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../link/sink.h"
#include "base/fileio.h"
#include "base/wintext.h"
#include "win/paint.h"
#include "window_fixture.h"

namespace qv {
namespace {

using wintest::NotifyCall;
using wintest::Window;

// Drives the main window through its unattended paths. It does so over a loopback printer
// (test::Sink) and the fixture's recorded shell calls, clock and Run key. lan() builds the
// settings and startWith() saves them before the window starts, so the window reads them as it
// would on a site. tick() and finish() let a job run to its end by pumping until app->busy clears.
// calls(), balloons() and lastTip() filter the recorded notification-area calls. journalLines(),
// runValue() and putRunValue() read the journal file and the test's Run key directly, so each test
// can check what the window left behind.
class Unattended : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    // Every pause the jobs' link would take returns at once, so retries and waits cost no time.
    link.sleep = [](std::chrono::milliseconds) {};  // the pauses are not what is tested here
  }

  // Settings for a Model Sira printer on the LAN at 127.0.0.1:port, last
  // uploaded the day before the clock's day.
  Config lan(int port) const {
    Config c = defaultConfig();
    c.ModelSet = true;
    c.Brand = Model::Sira;
    c.ConnType = Link::Tcp;
    c.Host = "127.0.0.1";
    c.Port = port;
    c.AutoDaily = true;
    // The fixture's clock reads 2024-05-06, so with AutoDaily on, a daily re-upload is due at the
    // first tick.
    c.LastUpload = "2024-05-05";
    return c;
  }
  // Starts the window on settings already in its file, as a site's window
  // starts.
  void startWith(const Config& c) {
    // A failed save returns from this helper only; callers that must stop wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(saveConfigTo(c, settings));
    start();
  }

  bool finish(int ms = 30000) {
    // Returns false if the job is still running after ms milliseconds (30 s by default).
    return pumpUntil([&] { return !app->busy; }, ms);
  }
  void tick() {
    // SendMessage runs the timer handler at once, which may start a job; finish() then pumps until
    // that job ends.
    SendMessageW(app->hwndMain, WM_TIMER, kTimerTick, 0);
    ASSERT_TRUE(finish());
  }
  std::string status() const { return getText(app->lblStatus); }

  // flag 0 keeps every call of the message; any other flag keeps calls carrying at least one of
  // its bits.
  std::vector<NotifyCall> calls(DWORD message, UINT flag = 0) const {
    std::vector<NotifyCall> out;
    for (const auto& c : notified)
      if (c.message == message && (flag == 0 || (c.flags & flag))) out.push_back(c);
    return out;
  }
  // A balloon is a modify carrying NIF_INFO.
  std::vector<NotifyCall> balloons() const { return calls(NIM_MODIFY, NIF_INFO); }
  // The tooltip now shown: the last modify that set one, or else the one given when the icon was
  // added.
  NotifyCall lastTip() const {
    const auto tips = calls(NIM_MODIFY, NIF_TIP);
    return tips.empty() ? calls(NIM_ADD).back() : tips.back();
  }

  std::vector<std::string> journalLines() const {
    // A missing journal yields no lines, since getline fails at once.
    std::ifstream in(std::filesystem::path(u16(journalFile)), std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  // The Run value under the test's key; nothing when it is not there.
  std::optional<std::wstring> runValue() const {
    wchar_t buf[2048] = {};
    // The size is in bytes; keeping one character free in the zero-filled buffer leaves it
    // terminated.
    DWORD size = sizeof buf - sizeof(wchar_t);
    // A missing key or value, or any other failure, gives nullopt.
    if (RegGetValueW(HKEY_CURRENT_USER, runKey.c_str(), kRunValue, RRF_RT_REG_SZ, nullptr, buf, &size) !=
        ERROR_SUCCESS)
      return std::nullopt;
    return std::wstring(buf);
  }
  void putRunValue(const std::wstring& v) const {
    // The byte count includes the terminating null.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, runKey.c_str(), kRunValue, REG_SZ, v.c_str(),
                              static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  // The running test executable, which the command written to the Run value quotes.
  static std::wstring thisProgram() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return exe;
  }
};

// The fixture's default clockNow, 2024-05-06 07:08:09, as the journal writes it.
const char* const kJournalTime = "2024-05-06 07:08:09";
// Matches a trailing duration such as " | 12.3 s": one or more digits, a dot and one digit.
const std::regex kDuration(R"( \| [0-9]+\.[0-9] s$)");

// The journal line of a job without its duration, which varies.
std::string withoutDuration(const std::string& line) { return std::regex_replace(line, kDuration, ""); }

// ---------------------------------------------------------------------------
// The journal

TEST_F(Unattended, EveryJobLeavesOneJournalLine) {
  struct Case {
    const char* name;
    Model brand;
    PrintKind mode;
    int button;
    bool printerOn;
    const char* logo;
    // The expected line after "time | " with the duration stripped; each {p} is replaced by the
    // port actually used.
    std::string line;  // after the time, without the duration; {p} is the port
  };
  const std::string refused = "Lỗi: không kết nối được 127.0.0.1:{p} – kiểm tra IP / cáp mạng";
  const Case cases[] = {
      {"upload", Model::Pelo, PrintKind::Text, idUpload, true, "", "nạp lên máy in | 127.0.0.1:{p} | OK"},
      {"one ticket", Model::Pelo, PrintKind::Text, idTestTicket, true, "", "in thử 1 phiếu | 127.0.0.1:{p} | OK"},
      {"encoding test", Model::Pelo, PrintKind::Text, idEncodingTest, true, "", "in thử 3 kiểu | 127.0.0.1:{p} | OK"},
      {"numbering off", Model::Tuvo, PrintKind::Image, idQueueOff, true, "", "tắt chế độ lấy số | 127.0.0.1:{p} | OK"},
      {"printer off", Model::Sira, PrintKind::Image, idUpload, false, "",
       "nạp lên máy in | 127.0.0.1:{p} | " + refused},
      {"build error", Model::Pelo, PrintKind::Image, idUpload, true, "Z:\\no\\such\\logo.png",
       "nạp lên máy in | 127.0.0.1:{p} | Lỗi: không mở được file logo logo.png"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // A port with no listener, so a job sent there is refused, as with a printer switched off.
    const int off = test::freePort();
    test::Sink printer;
    // The sink listens in every case, but the printer-off case sends to the unused port instead.
    const int port = k.printerOn ? printer.port() : off;
    Config c = lan(port);
    c.Brand = k.brand;
    c.Mode = k.mode;
    c.Logo = k.logo;
    startWith(c);
    notify(k.button, BN_CLICKED);
    ASSERT_TRUE(finish());
    std::string want = std::string(kJournalTime) + " | " + k.line;
    for (size_t at; (at = want.find("{p}")) != std::string::npos;) want.replace(at, 3, std::to_string(port));
    const auto lines = journalLines();
    // One job gives exactly one line. The journal starts empty because each case ends with
    // removeFiles().
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_search(lines[0], kDuration)) << lines[0];
    EXPECT_EQ(withoutDuration(lines[0]), want);
    // The window goes first, then its files, so the next case starts on its own settings and an
    // empty journal.
    app.reset();
    printer.stop();
    removeFiles();
  }
}

TEST_F(Unattended, AJournalThatCannotBeWrittenIsNamedOnceAndFailsNothing) {
  test::Sink printer;
  // A directory in the journal's place makes every write to it fail.
  ASSERT_TRUE(CreateDirectoryW(u16(journalFile).c_str(), nullptr));
  startWith(lan(printer.port()));
  const std::string done = "ĐÃ NẠP XONG ✓  (07:08 06/05/2024)  Bấm nút FEED trên máy in để lấy số.";
  const std::string said = "  (không ghi được nhật ký " + journalFile + ")";
  // The first upload's status carries the note and the second does not, so the failure is named
  // once only.
  const std::string shown[] = {done + said, done};
  for (const std::string& want : shown) {
    notify(idUpload, BN_CLICKED);
    ASSERT_TRUE(finish());
    EXPECT_EQ(status(), want);
    EXPECT_EQ(app->statusColor, colOK);
  }
  // The clock's day is recorded even though the journal could not be written.
  EXPECT_EQ(app->cfg.LastUpload, "2024-05-06") << "the upload is recorded all the same";
  printer.stop();
}

// ---------------------------------------------------------------------------
// The icon

TEST_F(Unattended, IconIsAddedWithTheLastUploadAsItsTooltip) {
  struct Case {
    std::string lastUpload, tip;
  };
  // With no upload recorded, the tooltip says none has been done.
  const Case cases[] = {{"2024-05-05", "Đã nạp ngày 05/05/2024"}, {"", "Chưa nạp mẫu phiếu lên máy in"}};
  for (const auto& k : cases) {
    // Port 9: nothing is sent to it here, so no printer is needed.
    Config c = lan(9);
    c.LastUpload = k.lastUpload;
    startWith(c);
    const auto added = calls(NIM_ADD);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].flags & (NIF_MESSAGE | NIF_ICON | NIF_TIP), static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(added[0].callback, WM_TRAY);
    EXPECT_EQ(added[0].tip, k.tip);
    EXPECT_EQ(added[0].icon, app->iconSmall.get()) << "the program's icon";
    const auto version = calls(NIM_SETVERSION);
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].version, static_cast<UINT>(NOTIFYICON_VERSION_4));
    EXPECT_TRUE(app->tray.added && app->tray.version4);

    app.reset();
    // One NIM_DELETE before the add, for an icon a previous run left behind, and one when the
    // window is destroyed.
    EXPECT_EQ(calls(NIM_DELETE).size(), 2u) << "one before adding (a left-over icon), one when the window goes";
    // Each case counts its own calls from zero.
    notified.clear();
  }
}

// The site's night: the printer is off at midnight, the re-upload fails and
// is tried every 30 seconds, then the printer is switched on at that port.
TEST_F(Unattended, FailedDailyReuploadWarnsOnceAndTheRecoveryIsAnnounced) {
  const int port = test::freePort();
  // Half a minute past midnight, a day after LastUpload, so each tick tries the daily re-upload.
  clockNow = LocalTime{2024, 5, 6, 0, 0, 30};
  startWith(lan(port));
  const std::string refused = "Lỗi: không kết nối được 127.0.0.1:" + std::to_string(port) + " – kiểm tra IP / cáp mạng";
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ASSERT_NO_FATAL_FAILURE(tick());
    EXPECT_EQ(status(), refused);
    EXPECT_EQ(lastTip().tip, refused);
    EXPECT_EQ(lastTip().icon, app->tray.failedIcon.get()) << "the failed state";
    // The count stays at one for all three attempts: the warning balloon is not repeated while the
    // failures go on.
    ASSERT_EQ(balloons().size(), 1u) << "one balloon for the whole streak";
  }
  ASSERT_TRUE(app->tray.failedIcon) << "the program's failed-state icon was loaded";
  const NotifyCall warning = balloons()[0];
  EXPECT_EQ(warning.infoFlags & NIIF_ICON_MASK, static_cast<DWORD>(NIIF_WARNING));
  EXPECT_EQ(warning.infoTitle, "Không nạp lại được mẫu phiếu");
  // rfind(..., 0) == 0 checks that the text starts with the error and a line break.
  EXPECT_EQ(warning.info.rfind(refused + "\n", 0), 0u) << warning.info;

  // A sink on the very port the failed attempts used.
  test::Sink printer({}, false, port);
  ASSERT_TRUE(printer.ok()) << "the port was taken meanwhile";
  clockNow = LocalTime{2024, 5, 6, 0, 2, 0};
  ASSERT_NO_FATAL_FAILURE(tick());
  // stop() returns what the sink received; something received means the re-upload reached it.
  EXPECT_FALSE(printer.stop().empty());
  EXPECT_EQ(lastTip().tip, "Đã nạp lúc 00:02 06/05/2024");
  EXPECT_EQ(lastTip().icon, app->iconSmall.get());
  ASSERT_EQ(balloons().size(), 2u);
  EXPECT_EQ(balloons()[1].infoFlags & NIIF_ICON_MASK, static_cast<DWORD>(NIIF_INFO));
  EXPECT_EQ(balloons()[1].infoTitle, "Đã nạp lại được mẫu phiếu");
  EXPECT_EQ(balloons()[1].info, "Đã nạp lúc 00:02 06/05/2024.");

  bool read = false;
  // The recovered upload is saved to the settings file, not only to app->cfg.
  EXPECT_EQ(loadConfigFrom(settings, &read).LastUpload, "2024-05-06");
  const auto lines = journalLines();
  // Three refused attempts and then the success.
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(withoutDuration(lines[i]), "2024-05-06 00:00:30 | nạp lại hằng ngày | 127.0.0.1:" +
                                             std::to_string(port) + " | " + refused);
  EXPECT_EQ(withoutDuration(lines[3]),
            "2024-05-06 00:02:00 | nạp lại hằng ngày | 127.0.0.1:" + std::to_string(port) + " | OK");

  // No pumping is needed: a job would have set busy during this synchronous call.
  SendMessageW(app->hwndMain, WM_TIMER, kTimerTick, 0);
  EXPECT_FALSE(app->busy) << "uploaded today: no more re-uploads";
}

TEST_F(Unattended, TheIconIsAddedAgainWhenTheTaskbarRestarts) {
  startWith(lan(9));
  // The registered message the shell broadcasts when the taskbar is recreated; sending it imitates
  // a restart of the shell.
  ASSERT_NE(app->tray.taskbarCreated, 0u);
  notified.clear();
  SendMessageW(app->hwndMain, app->tray.taskbarCreated, 0, 0);
  const auto added = calls(NIM_ADD);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].tip, "Đã nạp ngày 05/05/2024");
  EXPECT_EQ(calls(NIM_SETVERSION).size(), 1u);
}

// Minimising hides the window only where it can be found again.
TEST_F(Unattended, MinimisingHidesTheWindowToTheIconWhenTheDailyReuploadIsOn) {
  struct Case {
    const char* name;
    bool autoDaily, shell;
    bool hidden;
  };
  const Case cases[] = {
      {"daily re-upload on", true, true, true},
      {"daily re-upload off", false, true, false},
      {"no notification area", true, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // false makes the notify hook refuse the icon, as if there were no notification area.
    shellTakes = k.shell;
    Config c = lan(9);
    c.AutoDaily = k.autoDaily;
    startWith(c);
    // The window is first shown, since the fixture creates it hidden.
    ShowWindow(app->hwndMain, SW_SHOW);
    ShowWindow(app->hwndMain, SW_MINIMIZE);
    pump(50);
    EXPECT_EQ(!IsWindowVisible(app->hwndMain), k.hidden);

    // OpenWindow brings the window back whether it was hidden or only minimised.
    runMenuAction(*app, MenuAction::OpenWindow);
    pump(50);
    EXPECT_TRUE(IsWindowVisible(app->hwndMain));
    EXPECT_FALSE(IsIconic(app->hwndMain));
    app.reset();
  }
}

TEST_F(Unattended, AClickOnTheIconOrItsBalloonBringsTheWindowBack) {
  struct Case {
    const char* name;
    bool version4;
    UINT event;
  };
  const Case cases[] = {
      {"click", true, NIN_SELECT},
      {"keyboard", true, NIN_KEYSELECT},
      {"balloon", true, NIN_BALLOONUSERCLICK},
      {"click, older shell", false, WM_LBUTTONUP},
  };
  // Read by the next start(), so the window starts as with --tray.
  startInTray = true;
  startWith(lan(9));
  ASSERT_FALSE(IsWindowVisible(app->hwndMain)) << "--tray starts hidden";
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The window is hidden again in each case, so only the event can have shown it.
    ShowWindow(app->hwndMain, SW_HIDE);
    // Without version 4, the shell reports a plain click as WM_LBUTTONUP.
    app->tray.version4 = k.version4;
    // As under NOTIFYICON_VERSION_4, the low word of lParam carries the event and the high word
    // the icon's id.
    SendMessageW(app->hwndMain, WM_TRAY, 0, MAKELPARAM(k.event, kTrayIconId));
    EXPECT_TRUE(IsWindowVisible(app->hwndMain));
  }
}

TEST(TrayOption, IsReadFromTheCommandLine) {
  struct Case {
    const wchar_t* commandLine;
    bool tray;
  };
  // The option is matched case-insensitively and only as a whole argument; a quoted argument or
  // the program's path does not count.
  const Case cases[] = {
      {L"\"C:\\Program Files\\Quorvan\\quorvan.exe\" --tray", true},
      {L"quorvan.exe --TRAY", true},
      {L"quorvan.exe", false},
      {L"quorvan.exe --trays", false},
      {L"quorvan.exe \"--tray now\"", false},
      {L"\"C:\\--tray\\quorvan.exe\"", false},  // the program's own path is no option
  };
  for (const auto& c : cases) EXPECT_EQ(trayRequested(c.commandLine), c.tray) << fromWide(c.commandLine);
}

TEST_F(Unattended, TrayStartWithoutANotificationAreaStaysOnTheTaskbar) {
  startInTray = true;
  // Without a notification area, a --tray start falls back to a minimised window on the taskbar.
  shellTakes = false;
  startWith(lan(9));
  EXPECT_TRUE(IsWindowVisible(app->hwndMain));
  EXPECT_TRUE(IsIconic(app->hwndMain));
}

// ---------------------------------------------------------------------------
// The menus

TEST_F(Unattended, TheIconsMenuHasItsEntriesInTheirStates) {
  Config c = lan(9);
  // With no model chosen, "upload now" is greyed.
  c.ModelSet = false;
  startWith(c);
  struct Want {
    std::string caption;
    UINT state;
  };
  auto read = [&] {
    win::Menu m = buildMenu(*app, kTrayMenu);
    std::vector<Want> got;
    for (int i = 0; i < GetMenuItemCount(m.get()); ++i) {
      wchar_t text[64] = {};
      GetMenuStringW(m.get(), static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      // A separator counts as greyed too.
      const UINT state = GetMenuState(m.get(), static_cast<UINT>(i), MF_BYPOSITION);
      // A separator is recorded as MF_SEPARATOR alone; for other items only the checked and greyed
      // bits are kept.
      got.push_back({fromWide(text), static_cast<UINT>(state & MF_SEPARATOR ? MF_SEPARATOR
                                                                             : state & (MF_CHECKED | MF_GRAYED))});
    }
    // Opening the window is the menu's default item.
    EXPECT_EQ(GetMenuDefaultItem(m.get(), FALSE, 0), menuId(MenuAction::OpenWindow));
    return got;
  };
  auto expect = [](const std::vector<Want>& got, const std::vector<Want>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].caption, want[i].caption) << i;
      EXPECT_EQ(got[i].state, want[i].state) << want[i].caption;
    }
  };
  // No model yet, no journal yet, not started with Windows.
  expect(read(), {{"Mở cửa sổ", 0},
                  {"Nạp lên máy in ngay", MF_GRAYED},
                  {"Mở nhật ký", MF_GRAYED},
                  {"", MF_SEPARATOR},
                  {"Khởi động cùng Windows", 0},
                  {"", MF_SEPARATOR},
                  {"Thoát", 0}});

  // A model, an existing journal and the Run value together enable and check the entries the first
  // menu greyed.
  fill(lan(9));
  std::ofstream(std::filesystem::path(u16(journalFile))) << "x\n";
  ASSERT_TRUE(setStartWithWindows(*app, true));
  expect(read(), {{"Mở cửa sổ", 0},
                  {"Nạp lên máy in ngay", 0},
                  {"Mở nhật ký", 0},
                  {"", MF_SEPARATOR},
                  {"Khởi động cùng Windows", MF_CHECKED},
                  {"", MF_SEPARATOR},
                  {"Thoát", 0}});
}

TEST_F(Unattended, StartWithWindowsWritesAndRemovesTheRunValue) {
  // The fixture substitutes a key of its own for this real one.
  EXPECT_EQ(Options{}.runKey, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run") << "the real key by default";
  startWith(lan(9));
  const std::wstring command = L"\"" + thisProgram() + L"\" --tray";
  EXPECT_EQ(runCommand(), command);

  // From the icon's menu and from the system menu alike; each click turns
  // it over.
  const std::optional<std::wstring> want[] = {command, std::nullopt, command, std::nullopt};
  // Clicks 0 and 1 go through the icon's menu and clicks 2 and 3 through the system menu's command
  // of the same id.
  for (int click = 0; click < 4; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    if (click < 2)
      runMenuAction(*app, MenuAction::StartWithWindows);
    else
      SendMessageW(app->hwndMain, WM_SYSCOMMAND, menuId(MenuAction::StartWithWindows), 0);
    EXPECT_EQ(runValue(), want[click]);
    EXPECT_EQ(startsWithWindows(*app), want[click].has_value());
  }

  // Another copy's value is not this program's: unchecked, and replaced by
  // a click.
  putRunValue(L"\"C:\\Old\\quorvan.exe\" --tray");
  EXPECT_FALSE(startsWithWindows(*app));
  runMenuAction(*app, MenuAction::StartWithWindows);
  EXPECT_EQ(runValue(), command);
}

TEST_F(Unattended, TheSystemMenuShowsTheRegistrysState) {
  startWith(lan(9));
  HMENU sys = GetSystemMenu(app->hwndMain, FALSE);
  ASSERT_NE(sys, nullptr);
  const UINT id = menuId(MenuAction::StartWithWindows);
  wchar_t text[64] = {};
  ASSERT_GT(GetMenuStringW(sys, id, text, 64, MF_BYCOMMAND), 0);
  EXPECT_EQ(fromWide(text), "Khởi động cùng Windows");
  for (bool on : {true, false}) {
    if (on)
      putRunValue(runCommand());
    else
      RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey.c_str(), kRunValue);
    // A high word of TRUE marks the popup as the system menu; opening it re-reads the registry for
    // the check mark.
    SendMessageW(app->hwndMain, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELPARAM(0, TRUE));
    EXPECT_EQ((GetMenuState(sys, id, MF_BYCOMMAND) & MF_CHECKED) != 0, on);
  }
}

TEST_F(Unattended, MenuActionsOpenTheJournalUploadAndExit) {
  test::Sink printer;
  startWith(lan(printer.port()));
  runMenuAction(*app, MenuAction::UploadNow);
  // busy right after the action shows the upload runs as a job, not within the call.
  EXPECT_TRUE(app->busy) << "the upload started";
  ASSERT_TRUE(finish());
  EXPECT_EQ(app->cfg.LastUpload, "2024-05-06");

  runMenuAction(*app, MenuAction::OpenJournal);
  // The fixture's openFile hook records the path instead of opening it.
  EXPECT_EQ(opened, std::vector<std::string>{journalFile});

  // An unsaved edit of the form, so expectFormSaved() can show that Exit saved before the window
  // closed.
  editForm();
  runMenuAction(*app, MenuAction::Exit);
  EXPECT_EQ(app->hwndMain, nullptr) << "the window is closed";
  expectFormSaved();
  printer.stop();
}

}  // namespace
}  // namespace qv
