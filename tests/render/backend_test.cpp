// The platform's text backend through renderItems: FreeType natively, GDI
// under Wine. Glyph shapes differ between the two; what is checked is where
// ink lands, how dark it is, and that fills and logos are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "print.h"
#include "qr/qr_internal.h"
#include "render/logo_cache.h"
#include "render/png.h"
#include "render/raster.h"

#ifdef _WIN32
#include <filesystem>

#include "base/scoped_win.h"
#include "render/dib_win.h"
#endif

namespace qv {
namespace {

// Builds an Arial text item; align 0 is left, 1 centre and 2 right, and a positive wpx asks for a
// printer-font cell of that width, which changes the line advance checked below.
item textItem(std::string s, int px, int align = 0, bool bold = false, int wpx = 0) {
  item it;
  it.kind = kText;
  it.text = std::move(s);
  it.face = "Arial";
  it.px = px;
  it.wpx = wpx;
  it.bold = bold;
  it.align = align;
  return it;
}

// 0 = white … 255 = black, from the darkest channel.
int ink(const Ticket& t, int x, int y) {
  // Each pixel takes four bytes in rows W pixels long; only the darkest of the first three bytes
  // counts, so their order does not matter here. The size_t cast keeps y · W · 4 out of int
  // arithmetic.
  const std::uint8_t* p = t.Pix.data() + (static_cast<size_t>(y) * t.W + x) * 4;
  return 255 - std::min({p[0], p[1], p[2]});
}

// The smallest rectangle holding every pixel with ink above the threshold.
rect inkBox(const Ticket& t, int threshold = 40) {
  // The bounds start inverted so the first inked pixel sets all four; if no pixel passes the
  // threshold, x1 stays -1 and an empty rect comes back, which callers test through its width.
  int x0 = t.W, y0 = t.H, x1 = -1, y1 = -1;
  for (int y = 0; y < t.H; ++y)
    for (int x = 0; x < t.W; ++x)
      if (ink(t, x, y) > threshold) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Sum of ink over every pixel: a darkness measure for comparing bold with regular, and nonzero
// exactly when anything was drawn.
long totalInk(const Ticket& t) {
  long sum = 0;
  for (int y = 0; y < t.H; ++y)
    for (int x = 0; x < t.W; ++x) sum += ink(t, x, y);
  return sum;
}

// Measures s on a fresh platform backend with the item's own font spec, giving the width
// renderItems should use when placing the line.
int measured(const item& it, std::string_view s) {
  auto b = platformBackend();
  int f = b->createFont(FontSpec{it.face, it.px, it.wpx, it.bold, it.italic});
  EXPECT_GE(f, 0);
  b->selectFont(f);
  return b->measure(s);
}

TEST(Backend, LineInkStaysInItsBox) {
  struct Case {
    const char* name;
    item it;
  } cases[] = {
      {"left", textItem("Hồ Chí Minh quận 1", 40, 0)},
      {"centre_bold", textItem("Vui lòng chờ", 34, 1, true)},
      {"printer_font_cell", textItem("ÁgÉpÝ", 24, 0, false, 11)},
      {"unknown_face_falls_back", textItem("Phông lạ", 34, 0)},
  };
  // The fourth face is swapped after the array is built for a name no system has, so the text must
  // still come out in some fallback face within the same box.
  cases[3].it.face = "Không Có Phông Này";
  for (const Case& c : cases) {
    Rendered r = renderItems(576, {c.it}, nullptr, 0, 0);
    const int advance = c.it.wpx > 0 ? c.it.px + 2 : c.it.px * 120 / 100;
    ASSERT_EQ(r.ticket.H, 4 + advance + 4) << c.name;
    const int w = measured(c.it, c.it.text);
    // Left text starts 8 dots in; centred text starts at half the spare width, so w 300 gives x
    // 138.
    const int x = c.it.align == 0 ? 8 : (576 - w) / 2;
    rect box = inkBox(r.ticket);
    ASSERT_GT(box.w, 0) << c.name << ": no ink";
    // Horizontally within the measured advance (a dot of overhang allowed),
    // vertically within the line's cell (px high when wpx is set).
    EXPECT_GE(box.x, x - 1) << c.name;
    EXPECT_LE(box.x + box.w, x + w + 1) << c.name;
    // The ink must cover more than 80 % of the measured width, so the line was neither cut short
    // nor drawn in a narrower face.
    EXPECT_GT(box.w, w * 8 / 10) << c.name;
    EXPECT_GE(box.y, 4) << c.name;
    EXPECT_LE(box.y + box.h, 4 + (c.it.wpx > 0 ? c.it.px : advance)) << c.name;
  }
}

TEST(Backend, BoldIsDarkerAndWider) {
  Rendered regular = renderItems(576, {textItem("Xin cảm ơn Quý khách", 34)}, nullptr, 0, 0);
  Rendered bold = renderItems(576, {textItem("Xin cảm ơn Quý khách", 34, 0, true)}, nullptr, 0, 0);
  // Bold must carry at least 15 % more ink than the regular line.
  EXPECT_GT(totalInk(bold.ticket), totalInk(regular.ticket) * 115 / 100);
  EXPECT_GT(inkBox(bold.ticket).w, inkBox(regular.ticket).w);
}

TEST(Backend, RightAlignedTextEndsEightDotsFromTheEdge) {
  for (int W : {576, 384}) {
    Rendered r = renderItems(W, {textItem("SỐ THỨ TỰ", 31, 2, true)}, nullptr, 0, 0);
    rect box = inkBox(r.ticket);
    const int end = box.x + box.w;  // first column without ink after the text
    // The end may pass W - 8 by one dot of overhang and fall short by up to three for the last
    // glyph's side bearing.
    EXPECT_LE(end, W - 8 + 1) << W;
    EXPECT_GE(end, W - 8 - 3) << W;
  }
}

TEST(Backend, PrinterFontWidthFollowsWpx) {
  item narrow = textItem("", 24, 0, false, 11), wide = textItem("", 48, 0, false, 22);
  const std::string s = "SO THU TU 0123456789";
  const int wn = measured(narrow, s), ww = measured(wide, s);
  // Twenty characters in 11-dot cells should measure near 220 dots, here above 176 and below 286;
  // doubling both px and wpx must double the width within a tenth.
  EXPECT_GT(wn, 20 * 11 * 8 / 10);
  EXPECT_LT(wn, 20 * 11 * 13 / 10);
  EXPECT_NEAR(ww, 2 * wn, wn / 10);
}

TEST(Backend, VietnameseLettersAreDrawnNotBoxes) {
  // A face without these letters draws the same box for all of them.
  const std::vector<std::string> letters = {"Ệ", "Ề", "Ơ", "Ư", "Đ", "ữ", "ậ"};
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const std::string& l : letters) {
    // Each letter gets its own 64-dot ticket; every letter must leave ink, and no two pictures may
    // be equal.
    Rendered r = renderItems(64, {textItem(l, 40)}, nullptr, 0, 0);
    ASSERT_GT(totalInk(r.ticket), 0) << l;
    pictures.push_back(r.ticket.Pix);
  }
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_NE(pictures[i], pictures[j]) << letters[i] << " and " << letters[j];
}

TEST(Backend, FillsAndLogoAreExact) {
  // A 2 × 2 symbol, row-major, with its two diagonal modules dark, drawn at 4 dots a module.
  auto q = std::make_shared<const QR>(qrFromModules(2, {1, 0, 0, 1}));
  item code;
  code.kind = kQR;
  code.qr = q;
  code.mod = 4;
  code.align = 0;
  item rule;
  rule.kind = kRule;
  item logoItem;
  logoItem.kind = kLogo;
  rgba red{10, 10, std::vector<std::uint8_t>(400)};
  // Byte 2 of each four-byte pixel is set, which pureRed below reads as red; the other bytes stay
  // 0.
  for (size_t i = 0; i < red.pix.size(); i += 4) red.pix[i + 2] = 255;

  const int W = 384;
  // At 50 % on 384 dots the 10 × 10 logo becomes 192 square, and align 1 centres it at x 96.
  Rendered r = renderItems(W, {logoItem, rule, code}, &red, 50, 1);
  // Logo 192 × 192 at (96, 4); rule at y 4 + 200 + 6; QR at y 4 + 200 + 18 + 6, x 2·4 + 8.
  ASSERT_EQ(r.logos, std::vector<rect>{(rect{96, 4, 192, 192})});
  // Heights: 4 top margin, logo 192 plus 8 below it, rule 18, QR 2 · 4 plus 14, 4 bottom margin.
  ASSERT_EQ(r.ticket.H, 4 + 200 + 18 + 2 * 4 + 14 + 4);
  auto colour = [&](int x, int y) {
    const std::uint8_t* p = r.ticket.Pix.data() + (static_cast<size_t>(y) * W + x) * 4;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> white{255, 255, 255}, black{0, 0, 0}, pureRed{0, 0, 255};
  // The uniform red source must come out exactly pure red at every sampled point, so the stretch
  // neither dithers nor blends toward white inside the rect.
  for (int y = 4; y < 196; y += 7)
    for (int x = 96; x < 288; x += 5) ASSERT_EQ(colour(x, y), pureRed) << x << "," << y;
  // One column beyond each side and one row beyond the top and bottom stay white, so the logo
  // covers exactly its rect.
  for (int y : {4, 100, 195}) {
    EXPECT_EQ(colour(95, y), white);
    EXPECT_EQ(colour(288, y), white);
  }
  EXPECT_EQ(colour(150, 3), white);
  EXPECT_EQ(colour(150, 196), white);

  const int ry = 4 + 200 + 6;
  // The rule is two dots thick and runs from x 8 to W - 9 inclusive, 368 dots on 384, with white
  // just outside it on every side.
  for (int x : {8, 200, W - 9}) {
    EXPECT_EQ(colour(x, ry), black);
    EXPECT_EQ(colour(x, ry + 1), black);
    EXPECT_EQ(colour(x, ry - 1), white);
    EXPECT_EQ(colour(x, ry + 2), white);
  }
  EXPECT_EQ(colour(7, ry), white);
  EXPECT_EQ(colour(W - 8, ry), white);

  // Module (0, 0) fills qx..qx+3. Module (1, 0) to its right is light, (1, 1) is dark from qx+4 to
  // qx+7, (0, 1) below is light, and the margin left of the symbol is white.
  const int qy = 4 + 200 + 18 + 6, qx = 16;
  EXPECT_EQ(colour(qx, qy), black);
  EXPECT_EQ(colour(qx + 3, qy + 3), black);
  EXPECT_EQ(colour(qx + 4, qy), white);
  EXPECT_EQ(colour(qx + 4, qy + 4), black);
  EXPECT_EQ(colour(qx + 7, qy + 7), black);
  EXPECT_EQ(colour(qx - 1, qy), white);
  EXPECT_EQ(colour(qx, qy + 4), white);
}

#ifdef _WIN32
// The kept logo is scaled once and then copied into each ticket: the pixels
// are those of stretching it into the ticket directly with HALFTONE, at any
// size and place, the first time and the next.
TEST(Backend, KeptLogoDrawsAsStretchedDirectly) {
  // A 300 × 200 picture: a left-to-right gradient plus noise of 0..31 from a linear congruential
  // sequence, so any difference in the stretching shows up as a changed byte.
  const int n = 300;
  Ticket photo{n, 200, std::vector<std::uint8_t>(static_cast<size_t>(n) * 200 * 4)};
  std::uint32_t seed = 3;
  for (size_t i = 0; i < photo.Pix.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    photo.Pix[i] = static_cast<std::uint8_t>((i / 4 % n) * 255 / n + (seed >> 27));
  }
  const std::string file = (std::filesystem::temp_directory_path() / "quorvan-backend-logo.png").string();
  ASSERT_TRUE(writeTicketPng(file, photo));
  // Clearing before and after keeps a kept copy from passing into or out of other tests.
  clearLogoCache();
  const Result<std::shared_ptr<const rgba>> logo = cachedLogo(file);
  ASSERT_TRUE(logo.has_value());

  item logoItem;
  logoItem.kind = kLogo;
  for (int percent : {20, 60, 100})
    for (int align : {0, 1, 2})
      for (int round = 0; round < 2; ++round) {
        const std::string what = std::to_string(percent) + "% align " + std::to_string(align) + " round " +
                                 std::to_string(round);
        const Rendered r = renderItems(384, {logoItem}, logo->get(), percent, align);
        ASSERT_EQ(r.logos.size(), 1u) << what;
        const rect d = r.logos[0];
        // The same ticket with the logo stretched straight into it.
        win::MemoryDC dc;
        const BITMAPINFO bi = win::topDown32(r.ticket.W, r.ticket.H);
        void* bits = nullptr;
        win::Bitmap bmp(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        ASSERT_TRUE(bmp) << what;
        win::Selection sel;
        sel.select(dc.get(), bmp.get());
        PatBlt(dc.get(), 0, 0, r.ticket.W, r.ticket.H, WHITENESS);
        const BITMAPINFO src = win::topDown32((*logo)->w, (*logo)->h);
        SetStretchBltMode(dc.get(), HALFTONE);
        StretchDIBits(dc.get(), d.x, d.y, d.w, d.h, 0, 0, (*logo)->w, (*logo)->h, (*logo)->pix.data(), &src,
                      DIB_RGB_COLORS, SRCCOPY);
        // GdiFlush makes GDI finish its drawing before the bits are read through the pointer.
        GdiFlush();
        const auto* p = static_cast<const std::uint8_t*>(bits);
        // The whole ticket is compared, so the white around the logo must match too.
        EXPECT_TRUE(std::equal(r.ticket.Pix.begin(), r.ticket.Pix.end(), p)) << what;
      }
  clearLogoCache();
  std::filesystem::remove(file);
}
#endif

TEST(Backend, ThreadsRenderAlike) {
  // Fonts and their glyphs are shared between calls; calls on several
  // threads at once must neither collide nor change each other's pictures.
  std::vector<item> items = {textItem("Xin cảm ơn Quý khách!", 34, 1, true), textItem("Đường 1", 28, 0),
                             textItem("Số: 001", 24, 2, false, 11)};
  // Rendered before any thread starts, as the picture every thread must reproduce.
  const Rendered reference = renderItems(384, items, nullptr, 0, 0);
  // A thread fills its slot only after all 20 rounds matched, so an empty slot fails the check
  // after the joins.
  std::vector<std::vector<std::uint8_t>> results(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        std::vector<item> mine = items;
        // The first render of each round gives the second item px 28, 29 or 30, so new sizes of
        // the same faces are made while other threads draw.
        mine[1].px = 28 + round % 3;  // other sizes of the same faces meanwhile
        renderItems(384, mine, nullptr, 0, 0);
        Rendered r = renderItems(384, items, nullptr, 0, 0);
        // Returns on the first mismatch, leaving this thread's slot empty.
        if (r.ticket.Pix != reference.ticket.Pix) return;
      }
      results[t] = reference.ticket.Pix;
    });
  for (std::thread& th : threads) th.join();
  for (const auto& r : results) EXPECT_EQ(r, reference.ticket.Pix);
}

// Writes a sample ticket head for looking at: set QUORVAN_RENDER_SAMPLE to
// a PNG path.
TEST(Backend, SamplePicture) {
  const char* out = std::getenv("QUORVAN_RENDER_SAMPLE");
  // GTEST_SKIP returns from the test, so nothing below runs without the variable.
  if (!out) GTEST_SKIP() << "QUORVAN_RENDER_SAMPLE not set";
  item rule;
  rule.kind = kRule;
  item printer = textItem("Số: 001  ngày 15/12/2026", 24, 1, false, 11);
  std::vector<item> items = {textItem("TÊN ĐƠN VỊ / CÔNG TY", 45, 1, true),
                             textItem("Địa chỉ: 123 Đường ABC, Quận 1", 28, 1),
                             textItem("Chữ nghiêng: Ư Ơ Ế Ộ Ữ Ậ Ỹ", 31, 0, false),
                             textItem("Phải", 31, 2, true),
                             rule,
                             printer,
                             textItem("SỐ THỨ TỰ CỦA BẠN", 31, 1, true)};
  // Italic is set after the list is built because textItem takes no italic argument.
  items[2].italic = true;
  Rendered r = renderItems(576, items, nullptr, 0, 0);
  EXPECT_TRUE(writeTicketPng(out, r.ticket));
}

}  // namespace
}  // namespace qv
