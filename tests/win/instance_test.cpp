// Starts the real program: a second copy must raise the first window and
// end without opening one of its own (also from the notification area, where
// --tray starts it); closing the window while a job waits for a printer must
// end the program at once; the daily re-upload fails while the printer is
// off and succeeds once it is on, and the journal tells both.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../link/sink.h"
#include "base/clock.h"
#include "base/scoped_win.h"
#include "base/wintext.h"
#include "win/app.h"
#include "win/controls.h"

namespace qv {
namespace {

std::wstring windowsPath(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  return u16(p);
}

// A process of the program copied into a folder of its own, so the settings
// file it writes beside itself lands there.
struct Program {
  win::UniqueHandle process;
  DWORD exitCode = STILL_ACTIVE;

  // In the folder `cwd` when it is given, else in the test's.
  bool start(const std::wstring& exe, const std::wstring& args = L"", const std::wstring& cwd = L"") {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &si, &pi))
      return false;
    CloseHandle(pi.hThread);
    process.reset(pi.hProcess);
    return true;
  }
  bool waitExit(DWORD ms) {
    if (WaitForSingleObject(process.get(), ms) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(process.get(), &exitCode);
    return true;
  }
  ~Program() {
    if (process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process.get(), 1);
  }
};

int countMainWindows() {
  int n = 0;
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(w, cls, 32);
        if (std::wstring(cls) == kWindowClass) ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// Whether a child window of w shows a text that begins with `text`.
bool hasChildText(HWND w, const std::wstring& text) {
  struct Search {
    const std::wstring* text;
    bool found = false;
  } search{&text};
  EnumChildWindows(
      w,
      [](HWND c, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t buf[256] = {};
        GetWindowTextW(c, buf, 256);
        s->found = s->found || std::wstring_view(buf).starts_with(*s->text);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND waitForWindow(DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 100) {
    if (HWND w = FindWindowW(kWindowClass, nullptr)) return w;
    Sleep(100);
  }
  return nullptr;
}

// A folder of its own holding a copy of the program.
struct Stage {
  std::wstring dir, exe;
  explicit Stage(const std::wstring& name) {
    wchar_t tmp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, tmp);
    dir = std::wstring(tmp) + name + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    exe = dir + L"\\quorvan.exe";
    copied = CopyFileW(windowsPath(QUORVAN_EXE).c_str(), exe.c_str(), FALSE);
  }
  ~Stage() {
    DeleteFileW(exe.c_str());
    DeleteFileW((dir + L"\\fendral.json").c_str());
    DeleteFileW((dir + L"\\fendral.json.tmp").c_str());
    DeleteFileW((dir + L"\\fendral.log").c_str());
    DeleteFileW((dir + L"\\fendral.recent").c_str());
    for (const std::wstring& f : extra) DeleteFileW((dir + L"\\" + f).c_str());
    RemoveDirectoryW(dir.c_str());
  }
  bool copied = false;
  std::vector<std::wstring> extra;  // more files of the test's, removed with the folder
};

std::wstring titleOf(HWND w) {
  wchar_t buf[512] = {};
  GetWindowTextW(w, buf, 512);
  return buf;
}

// Whether the window's title comes to begin with `prefix` within `ms`.
bool waitForTitle(HWND w, const std::wstring& prefix, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 100) {
    if (titleOf(w).starts_with(prefix)) return true;
    Sleep(100);
  }
  return false;
}

TEST(SingleInstance, SecondCopyRaisesTheFirstAndExits) {
  ASSERT_EQ(FindWindowW(kWindowClass, nullptr), nullptr) << "another copy is already running";

  const Stage stage(L"quorvan-instance-");
  ASSERT_TRUE(stage.copied);
  const std::wstring& exe = stage.exe;

  {
    Program first;
    ASSERT_TRUE(first.start(exe));
    HWND w = waitForWindow(60000);
    ASSERT_NE(w, nullptr) << "the first copy opened no window";
    ShowWindow(w, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(w));

    Program second;
    ASSERT_TRUE(second.start(exe));
    ASSERT_TRUE(second.waitExit(60000)) << "the second copy did not end";
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_FALSE(IsIconic(w)) << "the first window is restored";
    EXPECT_EQ(GetForegroundWindow(), w) << "and brought to the front";
    EXPECT_EQ(countMainWindows(), 1);

    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(first.waitExit(30000)) << "closing the window ends the program";
  }
}

// `quorvan.exe PATH` edits that design (PATH relative to the current
// folder) and names it in the title; a second start with another path hands
// it to the running window, which switches to it.
TEST(SingleInstance, APathOpensThatDesignAndASecondStartHandsItsPathOver) {
  ASSERT_EQ(FindWindowW(kWindowClass, nullptr), nullptr) << "another copy is already running";
  Stage stage(L"quorvan-designs-");
  ASSERT_TRUE(stage.copied);
  for (const wchar_t* name : {L"quay-1.json", L"quay-2.json"}) {
    std::ofstream(std::filesystem::path(stage.dir + L"\\" + name))
        << "{\"modelSet\": true, \"brand\": 0, \"version\": 4}";
    stage.extra.push_back(name);
  }

  Program first;
  ASSERT_TRUE(first.start(stage.exe, L"quay-1.json", stage.dir));
  HWND w = waitForWindow(60000);
  ASSERT_NE(w, nullptr) << "the first copy opened no window";
  EXPECT_TRUE(waitForTitle(w, L"quay-1.json \u2013 " + u16(kWindowTitle), 30000)) << fromWide(titleOf(w));

  Program second;
  ASSERT_TRUE(second.start(stage.exe, L"\"" + stage.dir + L"\\quay-2.json\""));
  ASSERT_TRUE(second.waitExit(60000)) << "the second copy did not end";
  EXPECT_EQ(second.exitCode, 0u);
  EXPECT_TRUE(waitForTitle(w, L"quay-2.json \u2013 ", 30000)) << fromWide(titleOf(w));
  EXPECT_EQ(countMainWindows(), 1);

  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_TRUE(first.waitExit(30000));
}

// --tray starts the program hidden in the notification area (minimised on
// the taskbar where there is none); another --tray start leaves it there, a
// plain start brings it back.
TEST(SingleInstance, TrayStartIsHiddenAndASecondStartBringsTheWindowBack) {
  ASSERT_EQ(FindWindowW(kWindowClass, nullptr), nullptr) << "another copy is already running";
  const Stage stage(L"quorvan-tray-");
  ASSERT_TRUE(stage.copied);

  Program first;
  ASSERT_TRUE(first.start(stage.exe, L"--tray"));
  HWND w = waitForWindow(60000);
  ASSERT_NE(w, nullptr) << "the first copy made no window";
  DWORD_PTR r = 0;
  ASSERT_TRUE(SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r));
  const bool inTray = !IsWindowVisible(w);
  EXPECT_TRUE(inTray || IsIconic(w)) << "shown as a window at a --tray start";

  for (const wchar_t* args : {L"--tray", L""}) {
    Program second;
    ASSERT_TRUE(second.start(stage.exe, args));
    ASSERT_TRUE(second.waitExit(60000)) << "the second copy did not end";
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_EQ(countMainWindows(), 1);
    if (*args) {
      EXPECT_EQ(!IsWindowVisible(w), inTray) << "a second --tray start leaves the window as it is";
    }
  }
  EXPECT_TRUE(IsWindowVisible(w)) << "a plain start brings the window back";
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(GetForegroundWindow(), w);

  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_TRUE(first.waitExit(30000));
}

// The job waits for a printer that never answers (the link gives up only
// after 4 seconds); closing the window must not wait for it.
TEST(Program, ClosingWhileAJobRunsEndsTheProgramAtOnce) {
  ASSERT_EQ(FindWindowW(kWindowClass, nullptr), nullptr) << "another copy is already running";
  test::Deaf printer;
  if (!printer.ok()) GTEST_SKIP() << "could not fill a listener's queue on this system";
  const Stage stage(L"quorvan-closing-");
  ASSERT_TRUE(stage.copied);
  std::ofstream(std::filesystem::path(stage.dir + L"\\fendral.json"))
      << "{\"connType\": \"tcp\", \"host\": \"127.0.0.1\", \"port\": " << printer.port()
      << ", \"modelSet\": true, \"brand\": 2, \"version\": 4}";

  Program program;
  ASSERT_TRUE(program.start(stage.exe));
  HWND w = waitForWindow(60000);
  ASSERT_NE(w, nullptr);
  DWORD_PTR r = 0;
  ASSERT_TRUE(SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r)) << "the window never became idle";

  // idQueueOff: switch the numbering mode off, a job without a build step.
  PostMessageW(w, WM_COMMAND, MAKEWPARAM(idQueueOff, BN_CLICKED), 0);
  Sleep(500);
  ASSERT_TRUE(hasChildText(w, u16("Đang tắt chế độ lấy số…"))) << "the job is not running";
  const auto t0 = std::chrono::steady_clock::now();
  PostMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_TRUE(program.waitExit(20000)) << "the program did not end";
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(program.exitCode, 0u) << "a clean end, not std::terminate";
  EXPECT_LT(took, std::chrono::milliseconds(3000)) << "the program waited for the job";
}

#ifdef QUORVAN_PRINTER_EXE
std::string readAll(const std::wstring& path) {
  std::ifstream f(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A virtual printer of its own folder; its print port, once it listens.
struct VirtualPrinter {
  std::wstring exe = windowsPath(QUORVAN_PRINTER_EXE), slips, ports;
  Program process;
  int port = 0;

  VirtualPrinter(const std::wstring& dir, int listen) : slips(dir + L"\\slips"), ports(dir + L"\\ports.txt") {
    if (!process.start(exe, L"serve --listen 127.0.0.1:" + std::to_wstring(listen) + L" --control 0 --out \"" + slips +
                                L"\" --port-file \"" + ports + L"\""))
      return;
    for (int i = 0; i < 300 && port == 0; ++i) {
      Sleep(100);
      const std::string text = readAll(ports);
      if (auto at = text.find("print "); at != std::string::npos && text.find("control ") != std::string::npos)
        port = std::atoi(text.c_str() + at + 6);
    }
  }
  ~VirtualPrinter() {
    if (port == 0) return;
    Program stop;
    if (stop.start(exe, L"stop --port-file \"" + ports + L"\"")) stop.waitExit(30000);
    process.waitExit(30000);
    DeleteFileW(ports.c_str());
    for (const wchar_t* f : {L"phieu-0001.txt", L"phieu-0001.png", L"printer-state.json"})
      DeleteFileW((slips + L"\\" + f).c_str());
    RemoveDirectoryW(slips.c_str());
  }
};

// The whole road: the window uploads the template to the virtual printer,
// FEED is pressed there, and the printer prints the first ticket by itself.
TEST(Program, UploadProgramsTheVirtualPrinter) {
  ASSERT_EQ(FindWindowW(kWindowClass, nullptr), nullptr) << "another copy is already running";
  const Stage stage(L"quorvan-virtual-");
  ASSERT_TRUE(stage.copied);
  VirtualPrinter printer(stage.dir, 0);
  const int printPort = printer.port;
  ASSERT_GT(printPort, 0) << "the virtual printer did not start";

  std::ofstream(std::filesystem::path(stage.dir + L"\\fendral.json"))
      << "{\"connType\": \"tcp\", \"host\": \"127.0.0.1\", \"port\": " << printPort
      << ", \"mode\": 1, \"start\": \"042\", \"modelSet\": true, \"brand\": 0, \"version\": 4}";
  Program program;
  ASSERT_TRUE(program.start(stage.exe));
  HWND w = waitForWindow(60000);
  ASSERT_NE(w, nullptr);
  DWORD_PTR r = 0;
  ASSERT_TRUE(SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r));
  PostMessageW(w, WM_COMMAND, MAKEWPARAM(129, BN_CLICKED), 0);
  bool uploaded = false;
  for (int i = 0; i < 600 && !uploaded; ++i) {
    Sleep(100);
    uploaded = hasChildText(w, u16("ĐÃ NẠP XONG ✓"));
    ASSERT_FALSE(hasChildText(w, u16("Lỗi: "))) << "the upload failed";
  }
  ASSERT_TRUE(uploaded) << "the upload did not finish";
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.waitExit(30000));

  Program feed;
  ASSERT_TRUE(feed.start(printer.exe, L"feed --port-file \"" + printer.ports + L"\""));
  ASSERT_TRUE(feed.waitExit(60000));
  EXPECT_EQ(feed.exitCode, 0u);
  const std::string slip = readAll(printer.slips + L"\\phieu-0001.txt");
  EXPECT_NE(slip.find("number 042"), std::string::npos) << slip;
}

// The night of a site: the window waits in the notification area, the
// printer is off at the daily re-upload, and is switched on later at that
// port. The 30-second ticks are sent by the test.
TEST(Program, DailyReuploadFailsWhileThePrinterIsOffAndSucceedsOnceItIsOn) {
  ASSERT_EQ(FindWindowW(kWindowClass, nullptr), nullptr) << "another copy is already running";
  const Stage stage(L"quorvan-nightly-");
  ASSERT_TRUE(stage.copied);
  const int port = test::freePort();
  std::ofstream(std::filesystem::path(stage.dir + L"\\fendral.json"))
      << "{\"connType\": \"tcp\", \"host\": \"127.0.0.1\", \"port\": " << port
      << ", \"mode\": 1, \"modelSet\": true, \"brand\": 0, \"autoDaily\": true, \"lastUpload\": \"2000-01-01\", "
         "\"version\": 4}";
  const std::wstring journalPath = stage.dir + L"\\fendral.log";
  Program program;
  ASSERT_TRUE(program.start(stage.exe, L"--tray"));
  HWND w = waitForWindow(60000);
  ASSERT_NE(w, nullptr);
  DWORD_PTR r = 0;
  ASSERT_TRUE(SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r));

  const std::string where = " | nạp lại hằng ngày | 127.0.0.1:" + std::to_string(port) + " | ";
  auto waitForLine = [&](const std::string& outcome) {
    for (int i = 0; i < 600; ++i) {
      const auto lines = linesOf(readAll(journalPath));
      if (!lines.empty() && lines.back().find(where + outcome) != std::string::npos) return true;
      Sleep(100);
    }
    return false;
  };
  PostMessageW(w, WM_TIMER, kTimerTick, 0);
  ASSERT_TRUE(waitForLine("Lỗi: không kết nối được 127.0.0.1:" + std::to_string(port)))
      << "no failure in the journal:\n"
      << readAll(journalPath);

  VirtualPrinter printer(stage.dir, port);
  ASSERT_EQ(printer.port, port) << "the virtual printer did not start on the port";
  PostMessageW(w, WM_TIMER, kTimerTick, 0);
  ASSERT_TRUE(waitForLine("OK | ")) << "no success in the journal:\n" << readAll(journalPath);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.waitExit(30000));

  const auto lines = linesOf(readAll(journalPath));
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_NE(lines[i].find(where + "Lỗi: "), std::string::npos) << lines[i];
  const std::string saved = readAll(stage.dir + L"\\fendral.json");
  EXPECT_NE(saved.find("\"lastUpload\": \"" + ymd(localNow()) + "\""), std::string::npos) << saved;
}
#endif

}  // namespace
}  // namespace qv
