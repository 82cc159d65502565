// Starts the real program twice: the second copy must raise the first window
// and end without opening one of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/wintext.h"
#include "win/app.h"
#include "win/scoped_win.h"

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

  bool start(const std::wstring& exe) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + exe + L"\"";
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

HWND waitForWindow(DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 100) {
    if (HWND w = FindWindowW(kWindowClass, nullptr)) return w;
    Sleep(100);
  }
  return nullptr;
}

TEST(SingleInstance, SecondCopyRaisesTheFirstAndExits) {
  ASSERT_EQ(FindWindowW(kWindowClass, nullptr), nullptr) << "another copy is already running";

  wchar_t tmp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, tmp);
  const std::wstring dir = std::wstring(tmp) + L"quorvan-instance-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring exe = dir + L"\\quorvan.exe";
  ASSERT_TRUE(CopyFileW(windowsPath(QUORVAN_EXE).c_str(), exe.c_str(), FALSE));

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

  DeleteFileW(exe.c_str());
  DeleteFileW((dir + L"\\fendral.json").c_str());
  RemoveDirectoryW(dir.c_str());
}

}  // namespace
}  // namespace qv
