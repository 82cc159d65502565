// Starts the real program: a second copy must raise the first window and
// end without opening one of its own; closing the window while a job waits
// for a printer must end the program at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "../link/sink.h"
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

  bool start(const std::wstring& exe, const std::wstring& args = L"") {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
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
    RemoveDirectoryW(dir.c_str());
  }
  bool copied = false;
};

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

// The whole road: the window uploads the template to the virtual printer,
// FEED is pressed there, and the printer prints the first ticket by itself.
TEST(Program, UploadProgramsTheVirtualPrinter) {
  ASSERT_EQ(FindWindowW(kWindowClass, nullptr), nullptr) << "another copy is already running";
  const Stage stage(L"quorvan-virtual-");
  ASSERT_TRUE(stage.copied);
  const std::wstring slips = stage.dir + L"\\slips", ports = stage.dir + L"\\ports.txt";
  const std::wstring printerExe = windowsPath(QUORVAN_PRINTER_EXE);

  Program printer;
  ASSERT_TRUE(printer.start(
      printerExe, L"serve --listen 127.0.0.1:0 --control 0 --out \"" + slips + L"\" --port-file \"" + ports + L"\""));
  int printPort = 0;
  for (int i = 0; i < 300 && printPort == 0; ++i) {
    Sleep(100);
    const std::string text = readAll(ports);
    if (auto at = text.find("print "); at != std::string::npos && text.find("control ") != std::string::npos)
      printPort = std::atoi(text.c_str() + at + 6);
  }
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
  ASSERT_TRUE(feed.start(printerExe, L"feed --port-file \"" + ports + L"\""));
  ASSERT_TRUE(feed.waitExit(60000));
  EXPECT_EQ(feed.exitCode, 0u);
  const std::string slip = readAll(slips + L"\\phieu-0001.txt");
  EXPECT_NE(slip.find("number 042"), std::string::npos) << slip;

  Program stop;
  ASSERT_TRUE(stop.start(printerExe, L"stop --port-file \"" + ports + L"\""));
  stop.waitExit(30000);
  printer.waitExit(30000);
  DeleteFileW(ports.c_str());
  for (const wchar_t* f : {L"phieu-0001.txt", L"phieu-0001.png", L"printer-state.json"})
    DeleteFileW((slips + L"\\" + f).c_str());
  RemoveDirectoryW(slips.c_str());
}
#endif

}  // namespace
}  // namespace qv
