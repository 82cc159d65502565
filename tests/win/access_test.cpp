// Help for every operator: each control's tooltip and its accessible name,
// as the control table gives them, the tooltip's font at every layout
// scale, and the tab order of the form's reading order in every model.
#include <gtest/gtest.h>
// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/wintext.h"
#include "win/controls.h"
#include "win/screen.h"
#include "window_fixture.h"

namespace qv {
namespace {

using wintest::Window;

// What a screen reader is told a window is called.
std::string accName(HWND h) {
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(h, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&acc))) ||
      !acc)
    return "<no accessible object>";
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT hr = acc->get_accName(self, &name);
  acc->Release();
  if (FAILED(hr) || !name) return "<no name>";
  std::string out = fromWide(name);
  SysFreeString(name);
  return out;
}

TEST_F(Window, EveryControlHasATooltipAndAnAccessibleName) {
  start();
  choose(idModel, kModelPelo);
  int checked = 0;
  for (const ControlRow& row : controlRows()) {
    if (row.id == 0) continue;
    SCOPED_TRACE("control " + std::to_string(row.id));
    HWND c = h(row.id);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(row.tip, nullptr);
    EXPECT_GT(std::string(row.tip).size(), 10u);
    EXPECT_EQ(tooltipOf(*app, c), row.tip);
    EXPECT_FALSE(accessibleName(row).empty());
    EXPECT_EQ(accName(c), accessibleName(row));
    ++checked;
  }
  EXPECT_GT(checked, 60);

  // What the names are made of: a box's label, a row's column, a button's
  // caption, a captioned check box's caption.
  const std::pair<int, std::string> names[] = {
      {idHost, "Địa chỉ IP"},
      {lineBase(1) + 2, "Dòng 2 – Cỡ (pt)"},
      {lineBase(4) + 3, "Tiêu đề trên số – Đậm"},
      {idUpload, "NẠP LÊN MÁY IN"},
      {idSep, "Kẻ gạch ngang"},
  };
  for (const auto& [id, name] : names) EXPECT_EQ(accName(h(id)), name) << id;

  // The edit field of a box that has one is the box.
  COMBOBOXINFO cb{};
  cb.cbSize = sizeof cb;
  ASSERT_TRUE(GetComboBoxInfo(h(lineBase(0) + 1), &cb));
  EXPECT_EQ(tooltipOf(*app, cb.hwndItem), tooltipOf(*app, h(lineBase(0) + 1)));
  EXPECT_EQ(accName(cb.hwndItem), "Dòng 1 – Phông chữ");
}

TEST_F(Window, TheTooltipFollowsTheLayoutScale) {
  start(1.0);
  ASSERT_NE(app->tooltip, nullptr);
  // The tooltip keeps a copy of the font it is given.
  auto height = [](HFONT f) {
    LOGFONTW lf{};
    GetObjectW(f, sizeof lf, &lf);
    return lf.lfHeight;
  };
  auto font = [&] { return height(reinterpret_cast<HFONT>(SendMessageW(app->tooltip, WM_GETFONT, 0, 0))); };
  EXPECT_EQ(font(), height(app->fontNormal.get()));
  const LRESULT width = SendMessageW(app->tooltip, TTM_GETMAXTIPWIDTH, 0, 0);

  RECT r{};
  GetWindowRect(app->hwndMain, &r);
  onDpiChanged(*app, 144, r);
  ASSERT_GT(app->scale, 1.0);
  EXPECT_EQ(font(), height(app->fontNormal.get())) << "the new scale's font";
  EXPECT_LT(font(), -15) << "larger than at 96 DPI";
  EXPECT_EQ(SendMessageW(app->tooltip, TTM_GETMAXTIPWIDTH, 0, 0), app->px(360));
  EXPECT_GT(SendMessageW(app->tooltip, TTM_GETMAXTIPWIDTH, 0, 0), width);
}

// Tab walks the shown controls row by row from the top, left to right.
TEST_F(Window, TabFollowsTheReadingOrderInEveryModel) {
  start();
  for (int m : {kNoModel, kModelPelo, kModelSira, kModelTuvo}) {
    SCOPED_TRACE("model " + std::to_string(m));
    choose(idModel, m);
    std::vector<HWND> walk;
    HWND first = GetNextDlgTabItem(app->hwndMain, nullptr, FALSE);
    for (HWND c = first; c && (walk.empty() || c != first); c = GetNextDlgTabItem(app->hwndMain, c, FALSE)) {
      walk.push_back(c);
      if (walk.size() > app->controls.size()) break;
    }
    ASSERT_GT(walk.size(), 3u);
    for (size_t i = 1; i < walk.size(); ++i) {
      const lrect a = layoutRect(*app, walk[i - 1], m), b = layoutRect(*app, walk[i], m);
      const int ya = a.y + std::min(a.h, 28) / 2, yb = b.y + std::min(b.h, 28) / 2;
      const bool sameRow = std::abs(yb - ya) <= 12;
      EXPECT_TRUE(sameRow ? b.x > a.x : yb > ya)
          << GetDlgCtrlID(walk[i - 1]) << " (" << a.x << ", " << a.y << ") before " << GetDlgCtrlID(walk[i]) << " ("
          << b.x << ", " << b.y << ")";
    }
  }
}

}  // namespace
}  // namespace qv
