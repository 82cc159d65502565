// The window's own painting, the owner-drawn buttons and the colours of the
// static controls, read back as pixels from memory device contexts.
#include "win/paint.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "gdi_count.h"
#include "render/dib_win.h"
#include "win/brand.h"
#include "win/handlers.h"
#include "window_fixture.h"

namespace qv {
namespace {

using wintest::gdiObjects;
using wintest::Window;

// A top-down 32-bit bitmap selected into a memory DC, filled with one colour.
class Canvas {
 public:
  Canvas(int w, int h, COLORREF fill) : w_(w), h_(h) {
    const BITMAPINFO bi = win::topDown32(w, h);
    void* bits = nullptr;
    bmp_.reset(CreateDIBSection(dc_.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<std::uint8_t*>(bits);
    sel_.select(dc_.get(), bmp_.get());
    win::Brush b(CreateSolidBrush(fill));
    RECT r{0, 0, w, h};
    FillRect(dc_.get(), &r, b.get());
  }
  HDC dc() const { return dc_.get(); }
  int w() const { return w_; }
  int h() const { return h_; }
  COLORREF at(int x, int y) const {
    GdiFlush();
    const std::uint8_t* p = bits_ + (static_cast<size_t>(y) * w_ + x) * 4;
    return RGB(p[2], p[1], p[0]);
  }
  // Pixels of exactly `c` inside the rectangle.
  int count(COLORREF c, RECT r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += at(x, y) == c;
    return n;
  }
  // Rows between the first and the last row that hold `c` (0 when none).
  int inkHeight(COLORREF c) const {
    int first = -1, last = -1;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (at(x, y) == c) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return first < 0 ? 0 : last - first + 1;
  }

 private:
  int w_, h_;
  win::MemoryDC dc_;
  win::Bitmap bmp_;
  std::uint8_t* bits_ = nullptr;
  win::Selection sel_;
};

std::string hexColour(COLORREF c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u,%u,%u", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

bool closeTo(COLORREF a, COLORREF b, int tol) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

#define EXPECT_PIXEL(canvas, x, y, colour) \
  EXPECT_EQ(hexColour((canvas).at(x, y)), hexColour(colour)) << "pixel " << (x) << "," << (y)

// A W × H preview of one colour.
Ticket solid(int W, int H, COLORREF c) {
  Ticket t{W, H, std::vector<std::uint8_t>(static_cast<size_t>(W) * H * 4)};
  for (size_t i = 0; i < t.Pix.size(); i += 4) {
    t.Pix[i] = GetBValue(c);
    t.Pix[i + 1] = GetGValue(c);
    t.Pix[i + 2] = GetRValue(c);
  }
  return t;
}

constexpr COLORREF kRed = RGB(255, 0, 0);

class Paint : public Window {
 protected:
  // The window's own painting over the class background.
  std::unique_ptr<Canvas> painted() {
    auto c = std::make_unique<Canvas>(app->px(1200), app->px(872), colBg);
    paintWindow(*app, c->dc());
    return c;
  }
};

// ---------------------------------------------------------------------------
// The brand picture

TEST(Brand, BuiltInPictureIsTintedFromBandToAccent) {
  const rgba logo = tintedPicture(brandPng());
  ASSERT_EQ(logo.w, 682);
  ASSERT_EQ(logo.h, 236);
  ASSERT_EQ(logo.pix.size(), 682u * 236 * 4);
  // The corner is white paper: colDeep. The ticket mark's card is dark ink.
  auto px = [&](int x, int y) {
    const std::uint8_t* p = &logo.pix[(static_cast<size_t>(y) * 682 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(px(0, 0), (std::vector<int>{11, 9, 9, 0}));
  EXPECT_EQ(px(45, 90), (std::vector<int>{22, 115, 249, 0})) << "black ink: colAccent";
}

// A 5 × 1 RGBA PNG: white, black, grey 128, black at alpha 128 and white at
// alpha 128. Darkness comes from the premultiplied colour, so half-covered
// white counts as grey.
TEST(Brand, TintFollowsDarknessOfThePremultipliedColour) {
  std::ifstream f(QUORVAN_TEST_DATA "/win/tint5.png", std::ios::binary);
  ASSERT_TRUE(f) << "fixture missing";
  const std::vector<unsigned char> png((std::istreambuf_iterator<char>(f)), {});
  const rgba t = tintedPicture(png);
  ASSERT_EQ(t.w, 5);
  ASSERT_EQ(t.h, 1);
  EXPECT_EQ(std::vector<int>(t.pix.begin(), t.pix.end()), (std::vector<int>{
                                                              11, 9,   9,   0,  // white: colDeep
                                                              22, 115, 249, 0,  // black: colAccent
                                                              16, 61,  128, 0,  // grey 128
                                                              22, 115, 249, 0,  // half-covered black
                                                              16, 61,  128, 0,  // half-covered white
                                                          }));
}

TEST(Brand, UndecodableDataGivesNoPicture) {
  const unsigned char junk[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  const rgba t = tintedPicture(junk);
  EXPECT_EQ(t.w, 0);
  EXPECT_TRUE(t.pix.empty());
}

// ---------------------------------------------------------------------------
// paintWindow

TEST_F(Paint, HeaderBandBrandPictureAndDivider) {
  start();
  ASSERT_EQ(app->brandLogo.w, 682) << "the built-in picture is loaded at start-up";
  const auto painting = painted();
  const Canvas& c = *painting;
  EXPECT_PIXEL(c, 1190, 5, colDeep);
  EXPECT_PIXEL(c, 1190, 67, colDeep);
  EXPECT_PIXEL(c, 1190, 68, colAccent);
  EXPECT_PIXEL(c, 1190, 70, colAccent);
  EXPECT_PIXEL(c, 1190, 71, colBg);
  // Divider x 180–182, y 14–54.
  EXPECT_PIXEL(c, 180, 14, colAccent);
  EXPECT_PIXEL(c, 181, 53, colAccent);
  EXPECT_PIXEL(c, 179, 30, colDeep);
  EXPECT_PIXEL(c, 182, 30, colDeep);
  EXPECT_PIXEL(c, 181, 13, colDeep);
  EXPECT_PIXEL(c, 181, 54, colDeep);
  // The picture covers x 24–162, y 10–58: the ticket card is accent-coloured.
  EXPECT_TRUE(closeTo(c.at(33, 28), colAccent, 24)) << hexColour(c.at(33, 28));
  EXPECT_PIXEL(c, 23, 28, colDeep);
  // The title begins at x 198.
  const RECT before{24, 8, 196, 42}, title{198, 8, 240, 42};
  EXPECT_EQ(c.count(colText, before), 0);
  EXPECT_GT(c.count(colText, title), 0);
}

TEST_F(Paint, WithoutThePictureTheTitleMovesToTheLeft) {
  start();
  app->brandLogo = rgba{};
  const auto painting = painted();
  const Canvas& c = *painting;
  EXPECT_EQ(c.count(colAccent, RECT{178, 14, 184, 54}), 0) << "no divider";
  EXPECT_GT(c.count(colText, RECT{24, 8, 60, 42}), 0);
}

TEST_F(Paint, UnderlinesOfVisibleHeadersAtTheModelsY) {
  struct Case {
    int model;
    std::vector<int> drawn, absent;
  };
  const Case cases[] = {
      {0, {100}, {212, 532, 496, 364}},
      {1, {100, 212, 532}, {496, 364}},
      {2, {100, 212, 364}, {532, 496}},
      {3, {100, 212, 496}, {532, 364}},
  };
  start();
  for (const auto& k : cases) {
    choose(idModel, k.model);
    const auto painting = painted();
    const Canvas& c = *painting;
    for (int y : k.drawn) {
      EXPECT_PIXEL(c, 24, y, colAccent) << "model " << k.model;
      EXPECT_PIXEL(c, 839, y + 1, colAccent) << "model " << k.model;
      EXPECT_PIXEL(c, 23, y, colBg) << "model " << k.model;
      EXPECT_PIXEL(c, 840, y, colBg) << "model " << k.model;
      EXPECT_PIXEL(c, 400, y + 2, colBg) << "model " << k.model;
    }
    for (int y : k.absent) EXPECT_PIXEL(c, 400, y, colBg) << "model " << k.model;
  }
}

TEST_F(Paint, PreviewCardAndItsTitle) {
  start();
  app->preview = Ticket{};
  const auto painting = painted();
  const Canvas& c = *painting;
  EXPECT_PIXEL(c, 865, 500, colPanel);
  EXPECT_PIXEL(c, 1187, 500, colPanel);
  EXPECT_PIXEL(c, 1000, 863, colPanel);
  EXPECT_PIXEL(c, 1188, 500, colBg);
  EXPECT_PIXEL(c, 860, 76, colBg) << "round corner";
  EXPECT_PIXEL(c, 1000, 300, colPanel) << "no preview, only the card";
  EXPECT_GT(c.count(colAccent, RECT{860, 80, 1188, 108}), 0) << "title XEM TRƯỚC PHIẾU";
}

TEST_F(Paint, PreviewIsScaledIntoTheCardWithItsShadow) {
  struct Case {
    int W, H;
    PreviewPlace at;
  };
  const Case cases[] = {
      {576, 800, {876, 112, 300, 416}},   // as wide as the area
      {576, 2000, {927, 112, 198, 690}},  // as tall as the area above the caption strip
      {384, 384, {876, 112, 300, 300}},
  };
  start();
  for (const auto& k : cases) {
    app->preview = solid(k.W, k.H, kRed);
    ASSERT_EQ(placePreview(*app, k.W, k.H), k.at) << k.W << "x" << k.H;
    const auto painting = painted();
    const Canvas& c = *painting;
    const auto& p = k.at;
    EXPECT_PIXEL(c, p.x, p.y, kRed);
    EXPECT_PIXEL(c, p.x + p.w - 1, p.y + p.h - 1, kRed);
    EXPECT_PIXEL(c, p.x - 1, p.y + 10, colPanel);
    EXPECT_PIXEL(c, p.x + p.w, p.y + 1, colPanel) << "the shadow starts 4 lower";
    EXPECT_PIXEL(c, p.x + p.w, p.y + 4, colDeep);
    EXPECT_PIXEL(c, p.x + p.w + 3, p.y + p.h + 3, colDeep);
    EXPECT_PIXEL(c, p.x + p.w + 4, p.y + p.h + 3, colPanel);
    EXPECT_PIXEL(c, p.x + 3, p.y + p.h, colPanel) << "the shadow starts 4 to the right";
    EXPECT_PIXEL(c, p.x + 4, p.y + p.h, colDeep);
  }
  EXPECT_FALSE(placePreview(*app, 0, 800));
  EXPECT_FALSE(placePreview(*app, 576, 0));
}

// A refresh repaints the whole preview, shadow included: a full-width
// picture's shadow stands 4 units right of the area, and must go when a
// narrower picture follows.
TEST_F(Paint, RefreshRepaintsThePreviewWithItsShadow) {
  start();
  ShowWindow(app->hwndMain, SW_SHOW);
  choose(idModel, 1);
  pump(400);
  ValidateRect(app->hwndMain, nullptr);
  refresh(*app);
  RECT u{};
  ASSERT_TRUE(GetUpdateRect(app->hwndMain, &u, FALSE));
  EXPECT_LE(u.left, 876);
  EXPECT_LE(u.top, 112);
  EXPECT_GE(u.right, 1180);
  EXPECT_GE(u.bottom, 856);
}

TEST_F(Paint, PreviewPlaceAt144Dpi) {
  start(1.5, RECT{0, 0, 2560, 1600});  // where the window fits at 144 DPI
  // previewRect 1314, 168 – 1764, 1278; the caption strip is 75 px.
  EXPECT_EQ(placePreview(*app, 576, 800), (PreviewPlace{1314, 168, 450, 625}));
  EXPECT_EQ(placePreview(*app, 576, 2000), (PreviewPlace{1314 + (450 - 298) / 2, 168, 298, 1035}));
}

// ---------------------------------------------------------------------------
// Owner-drawn buttons

TEST_F(Paint, ButtonColoursPerState) {
  struct Case {
    int id;
    UINT state;
    COLORREF fill, border, text;
  };
  constexpr COLORREF white = RGB(255, 255, 255), nearBlack = RGB(17, 17, 17);
  const Case cases[] = {
      {idUpload, 0, colAccent, colAccent, nearBlack},
      {idUpload, ODS_SELECTED, colAccentDark, colAccentDark, white},
      {idUpload, ODS_DISABLED, colPanel, colPanel, colMuted},
      {idUpload, ODS_DISABLED | ODS_SELECTED, colPanel, colPanel, colMuted},
      {idTestTicket, 0, colPanel, colAccent, colText},
      {idTestTicket, ODS_SELECTED, colAccentDark, colAccent, white},
      {idTestTicket, ODS_FOCUS, colPanel, colAccent, colText},
      {idQueueOff, ODS_DISABLED | ODS_SELECTED | ODS_FOCUS, colPanel, colPanel, colMuted},
      {idRefresh, 0, colPanel, colAccent, colText},
  };
  start();
  choose(idModel, 2);  // every one of these buttons exists in any state
  for (const auto& k : cases) {
    RECT r;
    GetClientRect(h(k.id), &r);
    Canvas c(r.right, r.bottom, RGB(1, 2, 3));
    DRAWITEMSTRUCT d{ODT_BUTTON, static_cast<UINT>(k.id), 0, ODA_DRAWENTIRE, k.state, h(k.id), c.dc(), r, 0};
    SendMessageW(app->hwndMain, WM_DRAWITEM, k.id, reinterpret_cast<LPARAM>(&d));
    const std::string what = "button " + std::to_string(k.id) + " state " + std::to_string(k.state);
    EXPECT_PIXEL(c, 0, 0, colBg) << what;
    EXPECT_PIXEL(c, 8, r.bottom / 2, k.fill) << what;
    // The 2-pixel outline around (1, 1)–(right − 1, bottom − 1).
    EXPECT_PIXEL(c, 1, r.bottom / 2, k.border) << what;
    EXPECT_PIXEL(c, r.right - 3, r.bottom / 2, k.border) << what;
    EXPECT_PIXEL(c, r.right / 2, 1, k.border) << what;
    EXPECT_PIXEL(c, r.right - 1, r.bottom / 2, colBg) << what;
    EXPECT_GT(c.count(k.text, RECT{8, 4, r.right - 8, r.bottom - 4}), 0) << what << ": text colour";
  }
}

TEST_F(Paint, TheTwoActionButtonsUseTheBigFont) {
  start();
  choose(idModel, 1);
  RECT r;
  GetClientRect(h(idTestTicket), &r);
  auto inkOf = [&](int asId) {
    Canvas c(r.right, r.bottom, colBg);
    DRAWITEMSTRUCT d{ODT_BUTTON, static_cast<UINT>(asId), 0, ODA_DRAWENTIRE, 0, h(idTestTicket), c.dc(), r, 0};
    paintButton(*app, d);
    return c.inkHeight(colText);
  };
  const int big = inkOf(idTestTicket), normal = inkOf(idQueueOff);
  EXPECT_GT(normal, 0);
  EXPECT_GT(big, normal) << "same caption, fontBig against fontNormal";
}

// The focus mark: an outline 4 pixels inside the button in the caption's
// colour, only on the focused button and only while the keyboard cues show
// (the system then leaves ODS_NOFOCUSRECT out of the item state).
TEST_F(Paint, FocusMarkOnlyOnTheFocusedButtonWithKeyboardCues) {
  struct Case {
    const char* what;
    int id;
    UINT state;
    COLORREF at4;  // the pixel 4 in from the left edge, half-way down
  };
  constexpr COLORREF white = RGB(255, 255, 255), nearBlack = RGB(17, 17, 17);
  const Case cases[] = {
      {"focused", idTestTicket, ODS_FOCUS, colText},
      {"focused upload button", idUpload, ODS_FOCUS, nearBlack},
      {"focused and pressed", idTestTicket, ODS_FOCUS | ODS_SELECTED, white},
      {"not focused", idTestTicket, 0, colPanel},
      {"keyboard cues hidden", idTestTicket, ODS_FOCUS | ODS_NOFOCUSRECT, colPanel},
      {"disabled", idUpload, ODS_FOCUS | ODS_DISABLED, colPanel},
  };
  start();
  choose(idModel, 1);
  for (const auto& k : cases) {
    HWND b = h(k.id);
    RECT r;
    GetClientRect(b, &r);
    Canvas c(r.right, r.bottom, RGB(1, 2, 3));
    DRAWITEMSTRUCT d{ODT_BUTTON, static_cast<UINT>(k.id), 0, ODA_DRAWENTIRE, k.state, b, c.dc(), r, 0};
    SendMessageW(app->hwndMain, WM_DRAWITEM, k.id, reinterpret_cast<LPARAM>(&d));
    EXPECT_PIXEL(c, 4, r.bottom / 2, k.at4) << k.what;
    EXPECT_PIXEL(c, r.right - 5, r.bottom / 2, k.at4) << k.what;
    EXPECT_PIXEL(c, r.right / 2, 4, k.at4) << k.what;
  }
}

// The same through the system: Tab puts the focus on a button, which then
// draws itself with the mark; the button it left has none.
TEST_F(Paint, TabShowsTheFocusMarkOnTheButton) {
  start();
  ShowWindow(app->hwndMain, SW_SHOW);
  SetForegroundWindow(app->hwndMain);
  choose(idModel, 1);
  pump(100);
  auto printed = [&](HWND b) {
    RECT r;
    GetClientRect(b, &r);
    auto c = std::make_unique<Canvas>(r.right, r.bottom, RGB(1, 2, 3));
    SendMessageW(b, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c->dc()), PRF_CLIENT);
    return c;
  };
  SetFocus(h(idAutoDaily));
  for (int id : {idTestTicket, idUpload}) {
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 1);
    pump(50);
    ASSERT_EQ(GetFocus(), h(id));
    const auto c = printed(h(id));
    EXPECT_PIXEL(*c, 4, c->h() / 2, id == idUpload ? RGB(17, 17, 17) : colText) << "focused button " << id;
  }
  const auto left = printed(h(idTestTicket));
  EXPECT_PIXEL(*left, 4, left->h() / 2, colPanel) << "the button Tab left";
}

// ---------------------------------------------------------------------------
// WM_CTLCOLORSTATIC and WM_CTLCOLORBTN

TEST_F(Paint, StaticControlColours) {
  start();
  choose(idModel, 2);
  setStatus(*app, "Đang in thử…", colAccent);
  Canvas c(4, 4, colBg);
  const HBRUSH bg = app->brushBg.get();
  struct Case {
    const char* what;
    HWND control;
    COLORREF text, back;
    HBRUSH brush;
  };
  const Case cases[] = {
      {"status", app->lblStatus, colAccent, colBg, bg},
      {"header", app->headers[0], colAccent, colBg, bg},
      {"muted caption", *app->mutedSet.begin(), colMuted, colBg, bg},
      {"preview caption", app->lblPreview, colErr, colPanel, app->brushPanel.get()},
      {"Model Sira hint", app->lblText2Hint, colAccent, colBg, bg},
      {"logo path", h(idLogo), RGB(0, 0, 0), RGB(255, 255, 255), app->brushWhite},
      {"label", byCaption("Model"), colText, colBg, bg},
      {"check box", h(idAutoDaily), colText, colBg, bg},
  };
  for (const auto& k : cases) {
    ASSERT_NE(k.control, nullptr) << k.what;
    SetTextColor(c.dc(), RGB(1, 1, 1));
    SetBkColor(c.dc(), RGB(1, 1, 1));
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        app->hwndMain, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(c.dc()), reinterpret_cast<LPARAM>(k.control)));
    EXPECT_EQ(brush, k.brush) << k.what;
    EXPECT_EQ(hexColour(GetTextColor(c.dc())), hexColour(k.text)) << k.what;
    EXPECT_EQ(hexColour(GetBkColor(c.dc())), hexColour(k.back)) << k.what;
  }
  EXPECT_EQ(SendMessageW(app->hwndMain, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(c.dc()),
                         reinterpret_cast<LPARAM>(h(idRefresh))),
            reinterpret_cast<LRESULT>(bg));
}

// The byte count note of Model Sira is green up to 48 encoded bytes, red
// above, following what the form last put into cfg.
TEST_F(Paint, ByteCountColourFollowsTheEncodedText) {
  struct Case {
    std::string text;
    std::int64_t kind;
    COLORREF colour;
  };
  const Case cases[] = {
      {std::string(48, 'a'), 0, colOK},
      {std::string(49, 'a'), 0, colErr},
      {"  " + std::string(48, 'a') + "  ", 0, colOK},                    // blanks at the ends are not sent
      {std::string(24, 'a') + "\n\n" + std::string(23, 'a'), 0, colOK},  // a run of white space is one space
      {"Số thứ tự của bạn – mời chờ đến lượt", 0, colOK},
      {"Số thứ tự của bạn – mời quý khách chờ đến lượt", 0, colErr},  // diacritics take two bytes
      {"Số thứ tự của bạn – mời quý khách chờ đến lượt", 2, colOK},   // without diacritics: one
  };
  start();
  choose(idModel, 2);
  Canvas c(4, 4, colBg);
  for (const auto& k : cases) {
    type(idText2, k.text);
    cbSet(*app, idKind, k.kind);
    readUI(*app);
    SendMessageW(app->hwndMain, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(c.dc()),
                 reinterpret_cast<LPARAM>(app->lblText2Count));
    EXPECT_EQ(hexColour(GetTextColor(c.dc())), hexColour(k.colour)) << k.text << " kind " << k.kind;
  }
}

// ---------------------------------------------------------------------------
// GDI objects

TEST_F(Paint, NoGdiObjectIsLeftBehind) {
  start();
  ShowWindow(app->hwndMain, SW_SHOW);
  choose(idModel, 1);
  pump(400);
  const DWORD before = gdiObjects();
  ASSERT_GT(before, 0u) << "the GDI objects cannot be counted here";
  {
    // The count sees objects come and go.
    std::vector<win::Pen> pens;
    for (int i = 0; i < 20; ++i) pens.emplace_back(CreatePen(PS_SOLID, 1, colAccent));
    EXPECT_EQ(gdiObjects(), before + 20);
  }
  EXPECT_EQ(gdiObjects(), before);

  // Every repaint draws the window and its seven buttons; a pen or brush per
  // call left behind would show as hundreds.
  for (int i = 0; i < 300; ++i) {
    if (i % 10 == 0) refresh(*app);
    setStatus(*app, i % 2 ? "Đang in thử…" : "Lỗi: x", i % 2 ? colAccent : colErr);
    RedrawWindow(app->hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump(0);
  }
  const DWORD after = gdiObjects();
  EXPECT_LE(after, before + 2) << "before " << before << ", after " << after;
}

}  // namespace
}  // namespace qv
