// Start-up: the single instance, the display set-up, the main window and the
// message loop.

// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
// clang-format on

#include <iterator>
#include <string_view>

#include "base/scoped_win.h"
#include "base/wintext.h"
#include "win/app.h"
#include "win/brand.h"
#include "win/controls.h"
#include "win/design.h"
#include "win/focus.h"
#include "win/form.h"
#include "win/handlers.h"
#include "win/paint.h"
#include "win/screen.h"
#include "win/tray.h"

namespace qv {

namespace {

constexpr std::string_view kManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
    "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
    "version=\"6.0.0.0\" processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>"
    "</dependentAssembly></dependency>\n"
    "</assembly>";

static_assert(sizeof(ACTCTXW) == 56);

bool writeManifest(const std::wstring& path) {
  win::UniqueHandle f(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  DWORD written = 0;
  return WriteFile(f.get(), kManifest.data(), static_cast<DWORD>(kManifest.size()), &written, nullptr) &&
         written == kManifest.size();
}

void enableVisualStyles() {
  wchar_t dir[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  if (n == 0 || n > MAX_PATH) return;
  const std::wstring path = std::wstring(dir, n) + L"quorvan.manifest";
  if (!writeManifest(path)) return;

  // The context stays active on the UI thread for the whole run and is
  // never deactivated: deactivating it at exit, from a frame that is no
  // longer the one that activated it, raises an exception. The process
  // releases it.
  static bool active = false;
  if (active) return;
  ACTCTXW ac{};
  ac.cbSize = sizeof ac;
  ac.lpSource = path.c_str();
  HANDLE ctx = CreateActCtxW(&ac);
  if (ctx == nullptr || ctx == INVALID_HANDLE_VALUE) return;
  ULONG_PTR cookie = 0;
  if (!ActivateActCtx(ctx, &cookie)) {
    ReleaseActCtx(ctx);
    return;
  }
  active = true;
}

LRESULT CALLBACK wndProcEntry(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* app = static_cast<App*>(cs->lpCreateParams);
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(app));
    if (app) app->hwndMain = w;
  }
  App* app = appOf(w);
  if (!app) return DefWindowProcW(w, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    app->hwndMain = nullptr;
    return DefWindowProcW(w, msg, wp, lp);
  }
  return wndProc(*app, w, msg, wp, lp);
}

// Icons are drawn by the system at the DPI's size, whatever the layout scale.
void loadIcons(App& app) {
  const int large = scaled(32, app.dpiScale), small = scaled(16, app.dpiScale);
  app.iconLarge.reset(
      static_cast<HICON>(LoadImageW(app.hInst, MAKEINTRESOURCEW(1), IMAGE_ICON, large, large, LR_DEFAULTCOLOR)));
  if (app.iconLarge)
    app.iconSmall.reset(
        static_cast<HICON>(LoadImageW(app.hInst, MAKEINTRESOURCEW(1), IMAGE_ICON, small, small, LR_DEFAULTCOLOR)));
  else
    app.iconSmall.reset();
}

bool registerClass(App& app) {
  HICON standard = LoadIconW(nullptr, IDI_APPLICATION);  // shared: never destroyed
  WNDCLASSEXW wc{};
  static_assert(sizeof wc == 80);
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = wndProcEntry;
  wc.hInstance = app.hInst;
  wc.hIcon = app.iconLarge ? app.iconLarge.get() : standard;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = app.brushBg.get();
  wc.lpszClassName = kWindowClass;
  wc.hIconSm = app.iconLarge ? app.iconSmall.get() : standard;
  if (!RegisterClassExW(&wc)) return false;
  app.windowClass = win::WindowClass(kWindowClass, win::UnregisterClassFn{app.hInst});
  return true;
}

}  // namespace

App::~App() {
  if (hwndMain) DestroyWindow(hwndMain);
}

HWND App::item(int id) const {
  auto it = ctrl.find(id);
  return it == ctrl.end() ? nullptr : it->second;
}

App* appOf(HWND w) {
  if (!w) return nullptr;
  wchar_t cls[32] = {};
  if (!GetClassNameW(w, cls, 32) || std::wstring_view(cls) != kWindowClass) return nullptr;
  return reinterpret_cast<App*>(GetWindowLongPtrW(w, GWLP_USERDATA));
}

void initProcess() {
  // Per-monitor awareness (version 2) lets the window draw itself anew on
  // each monitor instead of being stretched; the program's manifest asks
  // for it too. Systems before Windows 10 1703 only know system awareness.
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const auto setContext = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  if (!setContext || !setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) SetProcessDPIAware();
  enableVisualStyles();
  // The accessible objects of the controls are handed to screen readers
  // through COM, and the file dialogs use it too; the window thread is a
  // single-threaded apartment. Already initialised (a test) is fine.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = 8;
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
}

double screenDpiScale() {
  win::ScreenDC screen;
  const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
  return dpi != 0 ? dpi / 96.0 : 1.0;
}

HFONT createFont(int height, bool bold, const wchar_t* face) {
  return CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

void createFonts(App& app) {
  struct Spec {
    int height;
    bool bold;
  };
  // In the order of kFonts: normal, bold, header, big, small, title, guide.
  constexpr Spec specs[] = {{15, false}, {15, true}, {16, true}, {19, true}, {13, false}, {26, true}, {14, false}};
  static_assert(std::size(specs) == std::size(kFonts));
  for (size_t i = 0; i < std::size(specs); ++i)
    (app.*kFonts[i]).reset(createFont(app.px(specs[i].height), specs[i].bold, L"Segoe UI"));
}

std::string defaultSettingsPath(const App& app) {
  return app.options.settingsPath.empty() ? cfgPath() : app.options.settingsPath;
}

std::string settingsPathOf(const App& app) {
  return app.designPath.empty() ? defaultSettingsPath(app) : app.designPath;
}

LoadedConfig loadSettings(const App& app) { return loadConfigFile(settingsPathOf(app)); }

void saveSettings(const App& app) {
  // cfgPath() decides the default file's place anew on each save.
  if (app.designPath.empty() && app.options.settingsPath.empty())
    saveConfig(app.cfg);
  else
    saveConfigTo(app.cfg, settingsPathOf(app));
}

void recordUpload(const App& app) { recordLastUpload(settingsPathOf(app), app.cfg.LastUpload); }

namespace {

void createBrushes(App& app) {
  app.brushBg.reset(CreateSolidBrush(colBg));
  app.brushPanel.reset(CreateSolidBrush(colPanel));
  app.brushDeep.reset(CreateSolidBrush(colDeep));
  app.brushAccent.reset(CreateSolidBrush(colAccent));
  app.brushAccentDark.reset(CreateSolidBrush(colAccentDark));
  app.brushWhite = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

// The main window, hidden, at its size for the screen's DPI; app.dpiScale
// then becomes the DPI scale of the monitor it is on, unless the Options
// set it.
HWND createMainWindow(App& app) {
  RECT r{0, 0, scaled(kContentW, app.dpiScale), scaled(kContentH, app.dpiScale)};
  AdjustWindowRect(&r, kWindowStyle, FALSE);
  HWND w = CreateWindowExW(0, kWindowClass, u16(kWindowTitle).c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, app.hInst, &app);
  if (!w) return nullptr;
  app.hwndMain = w;
  if (!app.options.dpiScale) app.dpiScale = windowDpiScale(w);
  return w;
}

}  // namespace

bool createApp(App& app) {
  const std::optional<std::string> notOpened = takeStartDesign(app);
  LoadedConfig loaded = loadSettings(app);
  app.cfg = std::move(loaded.cfg);
  loadBrandLogo(app);
  app.hInst = GetModuleHandleW(nullptr);
  createBrushes(app);
  app.dpiScale = app.options.dpiScale.value_or(screenDpiScale());
  loadIcons(app);
  if (!registerClass(app)) return false;
  HWND w = createMainWindow(app);
  if (!w) return false;

  RECT at{};
  GetWindowRect(w, &at);
  const RECT work = workAreaOf(app, at);
  const Fit fit = fitFor(app, work);
  app.scale = fit.scale;
  createFonts(app);
  buildUI(app);
  addTooltips(app);
  nameControls(app);
  applyFit(app, fit, work, POINT{at.left, at.top});
  writeUI(app);
  // A damaged or unreadable settings file is named at once: the first save
  // keeps a damaged one aside, and an unreadable one is never saved over.
  // The status line shows it before a model is chosen too, since the
  // defaults it leaves have none.
  if (!loaded.warning.empty()) showStatus(app, "Cảnh báo: " + loaded.warning, colErr);
  if (notOpened) showStatus(app, *notOpened, colErr);
  setTitle(app);
  DragAcceptFiles(w, TRUE);
  app.tray.state = trayAtStart(app.cfg.LastUpload);
  app.tray.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  addSystemMenuEntries(app);
  if (app.options.show) {
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
  }
  SetTimer(w, kTimerTick, 30000, nullptr);
  // The print queues can take the system a while to list, and the first
  // preview a while to draw: both once the window is on the screen.
  PostMessageW(w, WM_STARTED, 0, 0);
  return true;
}

// The icon is added once the message loop runs: the shell's answer can take
// a while, and while the program waits for it, messages that other programs
// send the window are already handled.
void onStarted(App& app) {
  if (!addTrayIcon(app) && app.options.startInTray) {
    // No notification area to hide in (no taskbar yet): the taskbar button
    // keeps the window within reach.
    ShowWindow(app.hwndMain, SW_SHOWMINNOACTIVE);
  }
  loadPrinterList(app);
  refresh(app);
}

namespace {

// The dialog manager answers Enter on a control with IDOK unless the control
// calls itself a push button, which an owner-drawn button does not; so Enter
// on one of ours is turned into its click here. Space reaches the button
// itself and clicks it as usual.
bool enterOnOwnerDrawnButton(HWND main, const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
  HWND focus = GetFocus();
  if (!focus || focus != msg.hwnd || GetParent(focus) != main || !IsWindowEnabled(focus)) return false;
  if (!isOwnerDrawnButton(focus)) return false;
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
  return true;
}

// The keys with which the dialog manager walks the controls.
bool movesFocus(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  switch (msg.wParam) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      return true;
    default:
      return false;
  }
}

}  // namespace

void dispatchMessage(HWND main, MSG& msg) {
  if (main && IsWindow(main)) {
    if (onShortcut(main, msg)) return;
    relayToTooltip(main, msg);
    if (enterOnOwnerDrawnButton(main, msg)) return;
    const HWND before = GetFocus();
    if (IsDialogMessageW(main, &msg)) {
      if (movesFocus(msg) && GetFocus() != before)
        if (App* app = appOf(main)) scrollIntoView(*app, GetFocus());
      return;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

int runMessageLoop(HWND main) {
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    dispatchMessage(main, msg);
  }
  return 0;
}

bool trayRequested(const wchar_t* commandLine) {
  int n = 0;
  LPWSTR* raw = CommandLineToArgvW(commandLine, &n);
  const win::Scoped<LPWSTR*, win::LocalFreeFn> args(raw);
  if (!raw) return false;
  for (int i = 1; i < n; ++i)
    if (lstrcmpiW(raw[i], L"--tray") == 0) return true;
  return false;
}

int runQuorvan(HINSTANCE) {
  const bool tray = trayRequested(GetCommandLineW());
  // Relative to the current folder of this start: made whole before it is
  // handed over (handOverDesign) or opened (takeStartDesign).
  const std::string design = designRequested(GetCommandLineW());
  // The handle stays open until the process ends, which keeps the name taken.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  const DWORD err = GetLastError();
  win::UniqueHandle single(mutex);
  if (err == ERROR_ALREADY_EXISTS) {
    // Hidden in the notification area or minimised, the window comes back
    // (and opens the design this start names); a start with --tray alone
    // (the one at sign-in) leaves it as it is.
    HWND first = FindWindowW(kWindowClass, nullptr);
    if (first && !design.empty()) handOverDesign(first, design);
    if (first && (!tray || !design.empty())) {
      ShowWindow(first, SW_RESTORE);
      SetForegroundWindow(first);
    }
    return 0;
  }
  initProcess();
  Options options;
  options.designPath = design;
  options.show = !tray;
  options.startInTray = tray;
  App app(std::move(options));
  if (!createApp(app)) return 0;
  return runMessageLoop(app.hwndMain);
}

}  // namespace qv
