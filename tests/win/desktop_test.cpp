// The window on real desktops: it fits the work area of its monitor at every
// scale, scrolls when even the smallest scale does not fit, follows a change
// of DPI or of the work area, saves at the end of the Windows session and
// keeps the keyboard focus across deactivation.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gdi_count.h"
#include "ui/fit_rules.h"
#include "win/screen.h"
#include "window_fixture.h"

namespace qv {
namespace {

using wintest::gdiObjects;
using wintest::Window;

// Formats a rectangle as left, top, right and bottom for failure messages.
std::string str(const RECT& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
  return buf;
}

// Containment counts touching edges as inside.
bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

class Desktop : public Window {
 protected:
  RECT client() const {
    RECT c;
    GetClientRect(app->hwndMain, &c);
    return c;
  }
  RECT outer() const {
    RECT r;
    GetWindowRect(app->hwndMain, &r);
    return r;
  }
  // True if any of the bits in s is set, so testing both scroll styles at once fails only when
  // neither bar is present.
  bool hasStyle(DWORD s) const { return GetWindowLongW(app->hwndMain, GWL_STYLE) & s; }
  void show() {
    // The window is shown and brought to the front so that focus, scrolling and painting behave as
    // on a real desktop.
    ShowWindow(app->hwndMain, SW_SHOW);
    SetForegroundWindow(app->hwndMain);
    pump(50);
  }
  // Every shown control, brought into view, lies inside the client area.
  void expectEveryControlReachable(const std::string& what) {
    for (HWND c : app->controls) {
      if (!shown(c)) continue;
      // Each control is scrolled into view before the check, so a control that lies below the
      // visible part passes as long as scrolling can reach it.
      scrollIntoView(*app, c);
      EXPECT_TRUE(inside(inClient(c), client())) << what << ": '" << getText(c) << "' id " << GetDlgCtrlID(c) << " at "
                                                 << str(inClient(c)) << ", client area " << str(client());
    }
  }
};

// ---------------------------------------------------------------------------
// The fit

// Work areas of common laptop and desktop screens (taskbar taken off), at the
// scales Windows recommends for them and beyond.
TEST_F(Desktop, FitsEveryWorkAreaAtEveryScale) {
  const double scales[] = {1.0, 1.25, 1.5, 2.0};
  const SIZE areas[] = {{1366, 728}, {1280, 984}, {1600, 860}, {1920, 1040}};
  for (double scale : scales)
    for (SIZE a : areas) {
      const std::string what = std::to_string(a.cx) + "x" + std::to_string(a.cy) + " at " + std::to_string(scale);
      // The work area starts 40 pixels down, so the window must be placed correctly as well as
      // sized.
      const RECT work{0, 40, a.cx, 40 + a.cy};
      start(scale, work);
      EXPECT_TRUE(inside(outer(), work)) << what << ": window " << str(outer());
      EXPECT_LE(app->scale, scale) << what;
      EXPECT_GE(app->scale, kMinScale) << what;
      LOGFONTW lf{};
      GetObjectW(app->fontNormal.get(), sizeof lf, &lf);
      // The normal font is 15 layout pixels tall; a negative LOGFONT height means the character
      // height.
      EXPECT_EQ(lf.lfHeight, -app->px(15)) << what << ": the fonts follow the layout scale";
      for (int model : {1, 2, 3}) {
        choose(idModel, model);
        expectEveryControlReachable(what + ", model " + std::to_string(model));
      }
      choose(idModel, 1);
      choose(idMode, 1);  // the printer-text kind adds the encoding row
      expectEveryControlReachable(what + ", printer text");
    }
}

TEST_F(Desktop, AWindowThatFitsKeepsItsSizeAndPlace) {
  const RECT work{0, 0, 1920, 1160};
  start(1.0, work);
  EXPECT_EQ(app->scale, 1.0);
  EXPECT_EQ(client().right, 1200);
  EXPECT_EQ(client().bottom, 872);
  // hasStyle is true if either bar is present, so this checks that there is neither.
  EXPECT_FALSE(hasStyle(WS_VSCROLL | WS_HSCROLL));
  // The outer size must equal the 1200x872 client area plus the frame of kWindowStyle, with no
  // room taken by scroll bars.
  RECT r{0, 0, 1200, 872};
  AdjustWindowRect(&r, kWindowStyle, FALSE);
  EXPECT_EQ(outer().right - outer().left, r.right - r.left);
  EXPECT_EQ(outer().bottom - outer().top, r.bottom - r.top);
}

// Below the smallest scale the window fills the work area and scrolls: by
// the bar, the wheel, and Tab to a control out of view.
TEST_F(Desktop, BelowTheSmallestScaleTheContentScrolls) {
  // A 500-pixel-tall work area does not fit even at kMinScale, which forces a vertical scroll bar.
  const RECT work{0, 0, 1024, 500};
  start(1.0, work);
  show();
  choose(idModel, 1);
  EXPECT_EQ(app->scale, kMinScale);
  EXPECT_TRUE(hasStyle(WS_VSCROLL));
  EXPECT_FALSE(hasStyle(WS_HSCROLL)) << "900 pixels wide fit";
  EXPECT_TRUE(inside(outer(), work)) << str(outer());
  EXPECT_EQ(outer().bottom - outer().top, 500) << "as tall as the work area";
  EXPECT_GT(inClient(app->lblStatus).bottom, client().bottom) << "the status line starts out of view";

  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  SendMessageW(app->hwndMain, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  // One wheel notch down scrolls the system's wheel line count times 36 layout pixels; for
  // example, 3 lines at 1.0 give 108.
  EXPECT_EQ(app->scroll.y, static_cast<LONG>(lines) * app->px(36));
  EXPECT_EQ(GetScrollPos(app->hwndMain, SB_VERT), app->scroll.y);
  EXPECT_EQ(inClient(h(idModel)).top, app->px(106) - app->scroll.y) << "the controls move with the content";

  SendMessageW(app->hwndMain, WM_VSCROLL, SB_BOTTOM, 0);
  // The furthest scroll is the content height minus the client height.
  EXPECT_EQ(app->scroll.y, app->px(kContentH) - client().bottom);
  EXPECT_TRUE(inside(inClient(app->lblStatus), client())) << "the status line can be reached";
  EXPECT_TRUE(inside(inClient(h(idUpload)), client()));
  SendMessageW(app->hwndMain, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(app->scroll.y, 0);

  // Tab through every stop: each one is in view when it has the focus.
  SetFocus(h(idModel));
  for (int i = 0; i < 60; ++i) {
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 1);
    pump(20);
    HWND f = GetFocus();
    // When focus is inside a control's own child window, such as a combo box's edit, the check is
    // made on the control itself.
    if (f && GetParent(f) != app->hwndMain) f = GetParent(f);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(inside(inClient(f), client()))
        << "stop " << i << ": id " << GetDlgCtrlID(f) << " at " << str(inClient(f));
  }
  expectEveryControlReachable("1024x500");
}

// ---------------------------------------------------------------------------
// DPI and work-area changes

struct Snapshot {
  double scale = 0;
  SIZE client{};
  // Each entry holds one control's rectangle, its font height and its id, so any difference names
  // the control.
  std::vector<std::string> controls;  // rectangle and font height of each
  bool operator==(const Snapshot& o) const {
    return scale == o.scale && client.cx == o.client.cx && client.cy == o.client.cy && controls == o.controls;
  }
};

// gtest uses PrintTo to show a Snapshot in failure messages, giving only its scale and client
// size.
void PrintTo(const Snapshot& s, std::ostream* os) {
  *os << "scale " << s.scale << ", client " << s.client.cx << "x" << s.client.cy;
}

class DpiChange : public Desktop {
 protected:
  Snapshot snapshot() const {
    Snapshot s{app->scale, {client().right, client().bottom}, {}};
    for (HWND c : app->controls) {
      LOGFONTW lf{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)), sizeof lf, &lf);
      s.controls.push_back(str(inClient(c)) + " font " + std::to_string(lf.lfHeight) + " id " +
                           std::to_string(GetDlgCtrlID(c)));
    }
    s.controls.push_back("preview " + str(app->previewRect));
    return s;
  }
  void changeDpi(UINT dpi) {
    RECT r = outer();
    // The suggested rectangle is scaled from the current DPI to the new one, as Windows does. For
    // example, 1000 pixels wide at 96 DPI becomes 1500 at 144.
    r.right = r.left + MulDiv(r.right - r.left, dpi, static_cast<int>(app->dpiScale * 96));
    r.bottom = r.top + MulDiv(r.bottom - r.top, dpi, static_cast<int>(app->dpiScale * 96));
    SendMessageW(app->hwndMain, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
  }
};

// Starting at 1.5 and then at 1.0 produces the reference layouts; a change of DPI must land on
// exactly the same layout as a fresh start there.
TEST_F(DpiChange, To144AndBackLaysOutAsAStartAtThatDpi) {
  // Where the window fits at 144 DPI, and where it must shrink there.
  const RECT areas[] = {{0, 0, 2560, 1600}, {0, 0, 1920, 1160}};
  for (const RECT& work : areas) {
    SCOPED_TRACE(str(work));
    start(1.5, work);
    choose(idModel, 1);
    const Snapshot at144 = snapshot();
    start(1.0, work);
    choose(idModel, 1);
    const Snapshot at96 = snapshot();
    // If the two layouts were equal, the comparisons below could not tell them apart.
    ASSERT_NE(at96.controls, at144.controls);

    changeDpi(144);
    EXPECT_EQ(app->dpiScale, 1.5);
    EXPECT_EQ(snapshot(), at144);
    EXPECT_EQ(snapshot().controls, at144.controls);
    EXPECT_TRUE(inside(outer(), work)) << str(outer());
    changeDpi(96);
    EXPECT_EQ(snapshot(), at96);
    EXPECT_EQ(snapshot().controls, at96.controls);
  }
}

TEST_F(DpiChange, AWorkAreaThatShrinksRefitsTheWindow) {
  start(1.0, RECT{0, 0, 1920, 1160});
  EXPECT_EQ(app->scale, 1.0);
  // workArea replaces the monitor's real work area, so the setting change that follows refits the
  // window to it.
  app->options.workArea = RECT{0, 0, 1366, 728};  // the taskbar grew, or another screen
  SendMessageW(app->hwndMain, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  EXPECT_LT(app->scale, 1.0);
  EXPECT_TRUE(inside(outer(), *app->options.workArea)) << str(outer());
  app->options.workArea = RECT{0, 0, 1920, 1160};
  // A display change also refits, here growing back to the full 1.0 layout.
  SendMessageW(app->hwndMain, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1200));
  EXPECT_EQ(app->scale, 1.0);
  EXPECT_EQ(client().bottom, 872);
}

TEST_F(DpiChange, RepeatedChangesLeaveNoGdiObjectBehind) {
  start(1.0, RECT{0, 0, 1920, 1160});
  show();
  choose(idModel, 1);
  pump(300);
  auto round = [&](int i) {
    changeDpi(144);
    UpdateWindow(app->hwndMain);
    changeDpi(96);
    app->options.workArea = i % 2 ? RECT{0, 0, 1366, 728} : RECT{0, 0, 1920, 1160};
    SendMessageW(app->hwndMain, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    RedrawWindow(app->hwndMain, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump(0);
  };
  // The first two rounds create each font size once, so the count taken afterwards sees only
  // leaks.
  round(1);  // first use of each font size
  round(0);
  const DWORD before = gdiObjects();
  ASSERT_GT(before, 0u) << "the GDI objects cannot be counted here";
  for (int i = 0; i < 10; ++i) round(i);
  const DWORD after = gdiObjects();
  // Up to two extra GDI objects are tolerated across the ten rounds.
  EXPECT_LE(after, before + 2) << "before " << before << ", after " << after;
}

// ---------------------------------------------------------------------------
// The end of the session

TEST_F(Desktop, TheEndOfTheSessionSavesTheFormAsClosingDoes) {
  start();
  editForm();
  auto saved = [&] { return GetFileAttributesW(u16(settings).c_str()) != INVALID_FILE_ATTRIBUTES; };

  // The session is allowed to end.
  EXPECT_NE(SendMessageW(app->hwndMain, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0) << "the session may end";
  // wParam FALSE means the end of the session was called off, so nothing is saved.
  SendMessageW(app->hwndMain, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_FALSE(saved()) << "another program stopped the end of the session";

  // Once the session does end, the form is saved, but the window is not destroyed.
  SendMessageW(app->hwndMain, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  expectFormSaved();
  EXPECT_TRUE(IsWindow(app->hwndMain)) << "the system ends the program";
}

// ---------------------------------------------------------------------------
// Activation

TEST_F(Desktop, TheFocusComesBackAfterAnotherWindowWasActive) {
  start();
  show();
  choose(idModel, 1);
  HWND other = CreateWindowExW(0, L"STATIC", L"khác", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  // The focus must come back to each of three kinds of control after another top-level window took
  // the activation.
  for (HWND c : {h(lineBase(1)), h(idQR), h(idUpload)}) {
    SetFocus(c);
    ASSERT_EQ(GetFocus(), c);
    SetForegroundWindow(other);
    pump(50);
    ASSERT_NE(GetFocus(), c) << "the other window is active";
    SetForegroundWindow(app->hwndMain);
    pump(50);
    EXPECT_EQ(GetFocus(), c) << "id " << GetDlgCtrlID(c);
  }
  DestroyWindow(other);
}

}  // namespace
}  // namespace qv
