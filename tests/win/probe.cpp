// quorvan-probe: a helper of scripts/measure-window.sh and
// scripts/screenshots.sh, not a test.
//
//   quorvan-probe start EXE CLASS RUNS   start EXE RUNS times; for each, the
//                                        milliseconds from CreateProcess until
//                                        its window of CLASS has been painted
//                                        and its message loop answers
//   quorvan-probe refresh SETTINGS RUNS  the main window on SETTINGS; the mean
//                                        milliseconds of one edit refresh
//                                        (read the form, render the preview,
//                                        paint it)
//   quorvan-probe click ID               clicks button ID of the running
//                                        program's window
//   quorvan-probe show EXE CLASS FILE    starts EXE and, once its window of
//                                        CLASS is shown and has handled what
//                                        it had queued, writes FILE (empty);
//                                        the program keeps running
//   quorvan-probe menu X Y               opens the running program's
//                                        notification-area menu at X, Y, as a
//                                        right click on its icon does
//   quorvan-probe tick                   the running program's 30-second
//                                        tick, now
//   quorvan-probe sysmenu                opens the running program's system
//                                        menu, as Alt+Space does
//   quorvan-probe hover ID               puts the mouse on the middle of
//                                        control ID of the running program's
//                                        window (its tooltip follows)
//   quorvan-probe texts EXE NEXT         starts EXE (a wizard such as the
//                                        installer), presses its Next button
//                                        NEXT times, prints the text of each
//                                        visible control of the page reached
//                                        (UTF-8, one control a line, line
//                                        ends as spaces) and ends EXE
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/wintext.h"
#include "win/app.h"
#include "win/form.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Found {
  DWORD pid;
  const wchar_t* cls;
  HWND w;
};

HWND windowOf(DWORD pid, const wchar_t* cls) {
  Found found{pid, cls, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Found*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        if (owner != f->pid || wcscmp(name, f->cls) != 0 || !IsWindowVisible(w)) return TRUE;
        f->w = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.w;
}

// Starts EXE in its own folder.
bool launch(const std::wstring& exe, PROCESS_INFORMATION& pi) {
  const std::wstring dir = exe.substr(0, exe.find_last_of(L"\\/"));
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  return CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi);
}

// One start: CreateProcess until the shown window answers a message (its
// start-up, including the first paint, is then over).
double startOnce(const std::wstring& exe, const std::wstring& cls) {
  PROCESS_INFORMATION pi{};
  const auto t0 = Clock::now();
  if (!launch(exe, pi)) return -1;
  HWND w = nullptr;
  while (!w && msSince(t0) < 60000) {
    w = windowOf(pi.dwProcessId, cls.c_str());
    if (!w) Sleep(1);
  }
  DWORD_PTR r = 0;
  const bool answered = w && SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &r);
  const double ms = msSince(t0);
  if (w) PostMessageW(w, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return answered ? ms : -1;
}

int start(const std::wstring& exe, const std::wstring& cls, int runs) {
  for (int i = 0; i < runs; ++i) {
    const double ms = startOnce(exe, cls);
    if (ms < 0) {
      std::fprintf(stderr, "quorvan-probe: the program did not open its window\n");
      return 1;
    }
    std::printf("%.1f\n", ms);
    std::fflush(stdout);
  }
  return 0;
}

int refresh(const std::string& settings, int runs) {
  qv::initProcess();
  qv::Options o;
  o.settingsPath = settings;
  qv::App app(std::move(o));
  if (!qv::createApp(app)) return 1;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) qv::dispatchMessage(app.hwndMain, m);
  qv::readUI(app);
  qv::refresh(app);  // the first rendering loads fonts and the logo into caches
  UpdateWindow(app.hwndMain);
  const auto t0 = Clock::now();
  for (int i = 0; i < runs; ++i) {
    qv::readUI(app);
    qv::refresh(app);
    UpdateWindow(app.hwndMain);
  }
  std::printf("%.2f\n", msSince(t0) / runs);
  return app.preview.W > 0 ? 0 : 1;
}

int click(int id) {
  HWND w = FindWindowW(qv::kWindowClass, nullptr);
  if (!w) return 1;
  return PostMessageW(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0) ? 0 : 1;
}

int menu(int x, int y) {
  HWND w = FindWindowW(qv::kWindowClass, nullptr);
  if (!w) return 1;
  return PostMessageW(w, qv::WM_TRAY, MAKEWPARAM(x, y), MAKELPARAM(WM_CONTEXTMENU, 1)) ? 0 : 1;
}

int tick() {
  HWND w = FindWindowW(qv::kWindowClass, nullptr);
  if (!w) return 1;
  return PostMessageW(w, WM_TIMER, qv::kTimerTick, 0) ? 0 : 1;
}

int sysmenu() {
  HWND w = FindWindowW(qv::kWindowClass, nullptr);
  if (!w) return 1;
  SetForegroundWindow(w);
  return PostMessageW(w, WM_SYSCOMMAND, SC_KEYMENU, ' ') ? 0 : 1;
}

int hover(int id) {
  HWND w = FindWindowW(qv::kWindowClass, nullptr);
  HWND c = w ? GetDlgItem(w, id) : nullptr;
  if (!c) return 1;
  RECT r{};
  GetWindowRect(c, &r);
  // The pointer goes there, and the control is told, as the system would
  // when the pointer moves over it; twice, the tooltip waits from the first.
  const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  SetCursorPos(at.x, at.y);
  for (int i = 0; i < 2; ++i) {
    PostMessageW(c, WM_MOUSEMOVE, 0, MAKELPARAM((r.right - r.left) / 2 - 1 + i, (r.bottom - r.top) / 2));
    Sleep(100);
  }
  return 0;
}

// The shown window of CLS of process PID, waited for up to a minute.
HWND awaitWindow(DWORD pid, const wchar_t* cls) {
  const auto t0 = Clock::now();
  HWND w = nullptr;
  while (!(w = windowOf(pid, cls)) && msSince(t0) < 60000) Sleep(50);
  return w;
}

// Lets a window handle what it had queued: a sent message is answered
// between two queued ones, so a few round trips let start-up's posted work
// and the repaints it asks for go first.
bool settle(HWND w) {
  for (int i = 0; i < 3; ++i) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &r)) return false;
    Sleep(300);
  }
  return true;
}

int show(const std::wstring& exe, const std::wstring& cls, const std::wstring& ready) {
  PROCESS_INFORMATION pi{};
  if (!launch(exe, pi)) return 1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  HWND w = awaitWindow(pi.dwProcessId, cls.c_str());
  if (!w || !settle(w)) return 1;
  HANDLE f = CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(f);
  return 0;
}

// The text of a window of another process: WM_GETTEXT is marshalled
// across processes, GetWindowTextW is not for controls.
std::wstring textOf(HWND w) {
  DWORD_PTR n = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &n) || n == 0) return {};
  std::wstring text(n + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 5000, &got);
  text.resize(got);
  std::replace(text.begin(), text.end(), L'\r', L' ');
  std::replace(text.begin(), text.end(), L'\n', L' ');
  return text;
}

// The wizard's pages are dialogs: the Next button is IDOK of the outer one.
constexpr int kNextButton = IDOK;

int texts(const std::wstring& exe, int next) {
  PROCESS_INFORMATION pi{};
  if (!launch(exe, pi)) return 1;
  HWND w = awaitWindow(pi.dwProcessId, L"#32770");
  bool ok = w && settle(w);
  for (int i = 0; ok && i < next; ++i) {
    PostMessageW(w, WM_COMMAND, MAKEWPARAM(kNextButton, BN_CLICKED), 0);
    ok = settle(w);
  }
  if (ok) {
    EnumChildWindows(
        w,
        [](HWND c, LPARAM) -> BOOL {
          if (!IsWindowVisible(c)) return TRUE;
          const std::wstring text = textOf(c);
          if (!text.empty()) std::printf("%s\n", qv::fromWide(text).c_str());
          return TRUE;
        },
        0);
  }
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ok ? 0 : 1;
}

}  // namespace

// The entry point of a wide-character console program (linked with -municode).
int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
  const std::wstring cmd = argc > 1 ? argv[1] : L"";
  if (cmd == L"start" && argc == 5) return start(argv[2], argv[3], _wtoi(argv[4]));
  if (cmd == L"refresh" && argc == 4) return refresh(qv::fromWide(argv[2]), _wtoi(argv[3]));
  if (cmd == L"click" && argc == 3) return click(_wtoi(argv[2]));
  if (cmd == L"show" && argc == 5) return show(argv[2], argv[3], argv[4]);
  if (cmd == L"menu" && argc == 4) return menu(_wtoi(argv[2]), _wtoi(argv[3]));
  if (cmd == L"tick" && argc == 2) return tick();
  if (cmd == L"sysmenu" && argc == 2) return sysmenu();
  if (cmd == L"hover" && argc == 3) return hover(_wtoi(argv[2]));
  if (cmd == L"texts" && argc == 4) return texts(argv[2], _wtoi(argv[3]));
  std::fprintf(stderr,
               "usage: quorvan-probe start EXE CLASS RUNS | refresh SETTINGS RUNS | click ID | show EXE CLASS FILE |\n"
               "       menu X Y | tick | sysmenu | hover ID | texts EXE NEXT\n");
  return 2;
}
