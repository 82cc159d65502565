#pragma once
// The main window's whole state in one record, and the start-up steps.
//
// Everything the window parts share lives in App: the live settings, the
// control registries, the flags and the window's fonts and brushes. The
// window procedure finds its App through the window's user data, so a test
// can create a window, drive it with messages and read the state back.
//
// Window geometry is given in layout units (1/96 inch); px() turns a layout
// value into pixels for the current dpiScale.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "link/link.h"
#include "render/types.h"
#include "settings/config.h"
#include "win/palette.h"
#include "win/scoped_win.h"

namespace qv {

// A rectangle in layout units.
struct lrect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const lrect&) const = default;
};

// What start-up takes from outside; the defaults are the real program's.
struct Options {
  // The settings file; empty means its usual place (cfgPath()).
  std::string settingsPath;
  // The machine's print queues; empty means listPrinters().
  std::function<std::vector<std::string>()> printers;
  // The local time for the preview; empty means localNow().
  std::function<LocalTime()> clock;
  // What the jobs send with (limits, pauses, the print queue); the defaults
  // are the real link's. Copied into every job's task, so its functions
  // must be safe to call from that thread.
  LinkOptions link;
  // Overrides the screen's DPI scale (1.5 for 144 DPI).
  std::optional<double> dpiScale;
  // Show the window at the end of start-up.
  bool show = true;
};

// What a job's background task leaves for the window thread (jobs.h).
struct JobRecord;

struct App {
  explicit App(Options o = {}) : options(std::move(o)) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // Destroys the window (if it still exists) before the fonts and brushes.
  ~App();

  Options options;

  // Live settings; read and written only on the window thread.
  Config cfg;
  HWND hwndMain = nullptr;
  HINSTANCE hInst = nullptr;
  double dpiScale = 1.0;

  // Flags: a job is running; writeUI is filling the form.
  bool busy = false;
  bool loading = false;
  COLORREF statusColor = colMuted;

  // The job layer (jobs.h), touched only on the window thread: the running
  // job is an upload; what the finished job left (error text, empty on
  // success; runRaw's done text); the running job's record, shared with its
  // task until both are done with it.
  bool jobIsUpload = false;
  std::string jobErr, jobDoneText;
  std::shared_ptr<JobRecord> job;

  // Brushes and fonts, made once by start-up.
  win::Brush brushBg, brushPanel, brushDeep, brushAccent, brushAccentDark;
  HBRUSH brushWhite = nullptr;  // stock object
  win::Font fontNormal, fontBold, fontHeader, fontBig, fontSmall, fontTitle, fontGuide;
  win::Icon iconLarge, iconSmall;  // empty when the standard icon stands in
  win::WindowClass windowClass;

  // Control registries, filled by buildUI.
  std::map<int, HWND> ctrl;                       // control ID (> 0) to handle
  std::vector<HWND> controls;                     // every control, creation order
  std::map<HWND, lrect> rects;                    // default rectangle
  std::map<int, std::map<HWND, lrect>> altRects;  // model index 2 and 3: replacements
  std::map<HWND, int> masks;                      // model mask (bit m: shown for model m)
  int curMask = 15;
  std::set<HWND> headerSet, mutedSet;
  std::vector<HWND> headers;  // section headers, creation order
  HWND lblPrinter = nullptr, lblHost = nullptr, lblPort = nullptr, lblEncoding = nullptr;
  HWND lblText2Count = nullptr, lblText2Hint = nullptr, lblStatus = nullptr, lblPreview = nullptr;
  RECT previewRect{};  // pixels

  // The last rendered preview; W = H = 0 means none.
  Ticket preview;
  // The brand picture of the header band; empty when it cannot be decoded.
  rgba brandLogo;

  // Layout units to pixels: trunc(v × dpiScale + 0.5).
  int px(int v) const { return static_cast<int>(v * dpiScale + 0.5); }
  // A layout rectangle in pixels; the far edges come from x + w and y + h.
  RECT pxRect(const lrect& r) const { return RECT{px(r.x), px(r.y), px(r.x + r.w), px(r.y + r.h)}; }
  // The handle of a control ID, or null.
  HWND item(int id) const;
  LocalTime now() const { return options.clock ? options.clock() : localNow(); }
};

// The App of a main window, or null for any other window.
App* appOf(HWND w);

// Process-wide display set-up, once per process before any window: DPI
// awareness, visual styles (manifest in the temporary folder + activation
// context) and the common controls. Failures only cost the modern look.
void initProcess();

// The screen's horizontal DPI / 96; 1.0 when it cannot be read.
double screenDpiScale();

// A font of `height` pixels (character height), weight 700 or 400,
// antialiased.
HFONT createFont(int height, bool bold, const wchar_t* face);

// Settings load and save through Options::settingsPath; the load tells what
// it found (a damaged or unreadable file, with its warning).
LoadedConfig loadSettings(const App& app);
void saveSettings(const App& app);

// Start-up from loading the settings to the 30-second timer: brushes, fonts,
// icons, the window class, the main window with its controls filled from
// the settings and the first preview. False when the window cannot be
// created (the App is then left without a window).
bool createApp(App& app);

// One message of the loop: the Enter key on an owner-drawn button of `main`
// clicks it (the dialog manager would send IDOK instead); other keyboard
// navigation goes to IsDialogMessageW; the rest is translated and
// dispatched.
void dispatchMessage(HWND main, MSG& msg);

// The message loop with keyboard navigation; returns when WM_QUIT arrives.
int runMessageLoop(HWND main);

// The program: single instance, initProcess, createApp, message loop.
int runQuorvan(HINSTANCE inst);

// The exact window title and class name.
inline constexpr const wchar_t* kWindowClass = L"QuorvanWnd";
inline constexpr const char* kWindowTitle = "Phần mềm in số thứ tự Tavik – Cài đặt & nạp mẫu phiếu";
inline constexpr const wchar_t* kMutexName = L"Quorvan_Single";
inline constexpr DWORD kWindowStyle = 0x02CA0000;  // clip children, caption, system menu, minimize box

// Timers on the main window.
inline constexpr UINT_PTR kTimerDebounce = 1;  // 300 ms one shot after an edit
inline constexpr UINT_PTR kTimerTick = 2;      // every 30 s

// Posted to the main window (both parameters 0) when a job's task has ended.
inline constexpr UINT WM_JOBDONE = WM_APP + 1;

}  // namespace qv
