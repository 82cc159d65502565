#pragma once
// The main window's whole state in one record, and the start-up steps.
//
// Everything the window parts share lives in App: the live settings, the
// control registries, the flags and the window's fonts and brushes. The
// window procedure finds its App through the window's user data, so a test
// can create a window, drive it with messages and read the state back.
//
// Window geometry is given in layout units (1/96 inch); px() turns a layout
// value into pixels at the layout scale, which is the DPI scale of the
// window's monitor unless the window would not fit its work area at that
// scale (fit_rules.h). Painting and the controls' rectangles are in content
// pixels; the client area shows the content moved by `scroll`, which is
// (0, 0) unless the window scrolls.
// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/scoped_win.h"
#include "link/link.h"
#include "render/types.h"
#include "settings/config.h"
#include "ticket/programmes.h"
#include "ui/design_rules.h"
#include "ui/fit_rules.h"
#include "ui/tray_rules.h"
#include "win/palette.h"

namespace qv {

// A rectangle in layout units.
struct lrect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const lrect&) const = default;
};

// A control's place for one model when it only moves up from its default
// rectangle: x and w kept, y − up, and the height h (0: the default's).
struct Shift {
  int up = 0;
  int h = 0;
  bool operator==(const Shift&) const = default;
};

// The file dialogs of the window (design.h).
enum class FileDialog {
  Logo,        // "Chọn ảnh…": an existing picture
  OpenDesign,  // an existing design file
  SaveDesign,  // a design file to write, asked before one is replaced
};

// What start-up takes from outside; the defaults are the real program's.
struct Options {
  // The default settings file; empty means its usual place (cfgPath()).
  std::string settingsPath;
  // A design file to open in its place (the program's command line); a
  // relative path is taken from the current folder.
  std::string designPath;
  // Asks the operator for a file; empty means the system's file dialog,
  // which is given the current file (`current`, may be empty) to start
  // from. Nothing when the operator cancels.
  std::function<std::optional<std::string>(FileDialog kind, const std::string& current)> chooseFile;
  // The machine's print queues; empty means listPrinters().
  std::function<std::vector<std::string>()> printers;
  // The local time for the preview; empty means localNow().
  std::function<LocalTime()> clock;
  // What the jobs send with (limits, pauses, the print queue); the defaults
  // are the real link's. Copied into every job's task, so its functions
  // must be safe to call from that thread.
  LinkOptions link;
  // Overrides the DPI scale of the window's monitor at start-up (1.5 for
  // 144 DPI); a later WM_DPICHANGED sets its own.
  std::optional<double> dpiScale;
  // Overrides the work area of every monitor (screen pixels).
  std::optional<RECT> workArea;
  // Show the window at the end of start-up.
  bool show = true;
  // Started with --tray: the window stays hidden in the notification area
  // (shown minimised instead when the icon cannot be added).
  bool startInTray = false;
  // What the notification-area icon is handed to; empty means
  // Shell_NotifyIconW. True when the shell took the request.
  std::function<bool(DWORD message, const NOTIFYICONDATAW& data)> notify;
  // Opens a file for the operator (the journal, the guide); empty means the
  // system's program for it. True when one was started.
  std::function<bool(const std::string& path)> openFile;
  // The key under HKEY_CURRENT_USER whose value "Quorvan" starts the
  // program with Windows (autostart.h).
  std::wstring runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
};

// The window's icon in the notification area (tray.h).
struct TrayIcon {
  TrayState state;          // tooltip, failed state, announced failure
  bool added = false;       // the shell holds the icon
  bool version4 = false;    // and speaks NOTIFYICON_VERSION_4 to it
  UINT taskbarCreated = 0;  // broadcast when the taskbar (re)starts
  win::Icon failedIcon;     // the failed state; empty when the system's warning icon stands in
};

// The job that runs, for its journal line and the notification area.
struct JobNote {
  Job job = Job::Upload;
  bool daily = false;  // the daily re-upload
  std::string printer;
  std::chrono::steady_clock::time_point started;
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
  // The design file being edited, a full path; empty while it is the default
  // settings file (design.h).
  std::string designPath;
  // The recently opened design files, most recent first (design.h).
  std::vector<std::string> recent;
  // How many entries the system menu had before the window added its own.
  int systemMenuBase = -1;
  // The tooltip control of the form (controls.h); destroyed with the window.
  HWND tooltip = nullptr;
  // A design path a second start handed over, until it is opened (design.h).
  std::string handedOver;
  HWND hwndMain = nullptr;
  HINSTANCE hInst = nullptr;
  // The DPI of the window's monitor / 96, and the layout scale px() uses:
  // dpiScale, or smaller so that the window fits its work area.
  double dpiScale = 1.0;
  double scale = 1.0;
  // How far the content is scrolled, in pixels; (0, 0) while it fits.
  POINT scroll{};
  // What the mouse wheel has turned without scrolling a whole line yet.
  int wheelRest = 0;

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
  JobNote jobNote;
  // The status line has said that the journal cannot be written; said again
  // only once a line could be written in between.
  bool journalWarned = false;

  TrayIcon tray;

  // Keyboard focus (focus.h): the control that had it when the window was
  // deactivated; the control it was handed to while a job runs, and the
  // action button it came from.
  HWND focusSaved = nullptr;
  HWND focusParked = nullptr;
  HWND focusOwner = nullptr;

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
  std::map<int, std::map<HWND, Shift>> shifts;    // model index 3: the default moved up
  std::map<HWND, int> masks;                      // model mask (bit m: shown for model m)
  std::map<HWND, RECT> placed;                    // where each control was last put, client pixels
  int curMask = 15;                               // every model and none
  std::set<HWND> headerSet, mutedSet;
  std::vector<HWND> headers;  // section headers, creation order
  HWND lblPrinter = nullptr, lblHost = nullptr, lblPort = nullptr, lblEncoding = nullptr;
  HWND lblText2Count = nullptr, lblText2Hint = nullptr, lblStatus = nullptr, lblPreview = nullptr;
  RECT previewRect{};  // pixels

  // The last rendered preview; W = H = 0 means none.
  Ticket preview;
  // The brand picture of the header band; empty when it cannot be decoded.
  rgba brandLogo;

  // Layout units to pixels: trunc(v × scale + 0.5).
  int px(int v) const { return scaled(v, scale); }
  // A layout rectangle in content pixels; the far edges come from x + w and
  // y + h.
  RECT pxRect(const lrect& r) const { return RECT{px(r.x), px(r.y), px(r.x + r.w), px(r.y + r.h)}; }
  // Content pixels to client-area pixels.
  RECT toView(RECT r) const {
    OffsetRect(&r, -scroll.x, -scroll.y);
    return r;
  }
  RECT viewRect(const lrect& r) const { return toView(pxRect(r)); }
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

// The App's fonts (fontNormal … fontGuide), made anew at its layout scale;
// the fonts they replace are deleted.
void createFonts(App& app);
// The App members that hold the fonts, in the order of createFonts.
inline constexpr win::Font App::*kFonts[] = {&App::fontNormal, &App::fontBold,  &App::fontHeader, &App::fontBig,
                                             &App::fontSmall,  &App::fontTitle, &App::fontGuide};

// Settings load and save through settingsPathOf; the load tells what it
// found (a damaged or unreadable file, with its warning).
LoadedConfig loadSettings(const App& app);
void saveSettings(const App& app);
// The default settings file: Options::settingsPath, or its usual place
// (cfgPath()).
std::string defaultSettingsPath(const App& app);
// The settings file being edited: the design file (App::designPath), else
// the default one. Its journal, the daily re-upload and LastUpload follow it.
std::string settingsPathOf(const App& app);
// A successful upload's date (cfg.LastUpload) recorded in the settings file
// as it is on disk (recordLastUpload): what was saved there while the job
// ran is kept, and a file damaged meanwhile is left alone. Silent, as saves
// are; the form, date included, is saved whole at the window's own moments.
void recordUpload(const App& app);

// Start-up from loading the settings to the 30-second timer: brushes,
// icons, the window class, the main window sized to fit the work area of its
// monitor, the fonts of its layout scale, its controls filled from the
// settings, its system-menu entries; the window is shown (Options::show) and
// WM_STARTED posted, on which the notification-area icon is added, the print
// queues are listed and the first preview is drawn. False
// when the window cannot be created (the App is then left without a window).
bool createApp(App& app);

// One message of the loop: the Enter key on an owner-drawn button of `main`
// clicks it (the dialog manager would send IDOK instead); other keyboard
// navigation goes to IsDialogMessageW, and a control that Tab or an arrow
// key gives the focus is scrolled into view; the rest is translated and
// dispatched.
void dispatchMessage(HWND main, MSG& msg);

// The message loop with keyboard navigation; returns when WM_QUIT arrives.
int runMessageLoop(HWND main);

// The program: single instance, initProcess, createApp, message loop.
// "--tray" on the command line starts it hidden in the notification area; a
// second start raises the running window (from the notification area too),
// unless it is a --tray start itself.
int runQuorvan(HINSTANCE inst);

// Whether a command line asks for --tray (any letter case).
bool trayRequested(const wchar_t* commandLine);

// The exact window title and class name.
inline constexpr const wchar_t* kWindowClass = L"QuorvanWnd";
inline constexpr const char* kWindowTitle = kProgramTitle;
inline constexpr const wchar_t* kMutexName = L"Quorvan_Single";
inline constexpr DWORD kWindowStyle = 0x02CA0000;  // clip children, caption, system menu, minimize box

// Timers on the main window.
inline constexpr UINT_PTR kTimerDebounce = 1;  // 300 ms one shot after an edit
inline constexpr UINT_PTR kTimerTick = 2;      // every 30 s

// Posted to the main window (both parameters 0) when a job's task has ended.
inline constexpr UINT WM_JOBDONE = WM_APP + 1;
// Posted to itself by start-up: what can wait until the window is painted
// (the print queues and the first preview).
inline constexpr UINT WM_STARTED = WM_APP + 2;
// The notification-area icon's callback (tray.h).
inline constexpr UINT WM_TRAY = WM_APP + 3;
// Posted to itself when a second start has handed over a design (design.h).
inline constexpr UINT WM_OPENHANDEDOVER = WM_APP + 4;

}  // namespace qv
