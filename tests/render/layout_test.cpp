// The layout and drawing rules of the rasteriser, over a backend whose
// measurements are exact: every character advances by the font's wpx (or
// px / 2 when wpx is 0), except '@', which is 1000 dots wide.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "print.h"
#include "qr/qr_internal.h"
#include "render/raster.h"

namespace qv {
namespace {

// One recorded drawText call, with the font index that was current when it was made; the defaulted
// equality lets whole calls be compared.
struct Drawn {
  int x, y;
  std::string text;
  int font;
  bool operator==(const Drawn&) const = default;
};

// Lets gtest print a Drawn in failure messages.
void PrintTo(const Drawn& d, std::ostream* os) {
  *os << "\"" << d.text << "\" at " << d.x << "," << d.y << " font " << d.font;
}

// A backend that draws nothing and records every call. Font handles index made, and a face named
// "Missing" fails with -1 but still counts in created.
class FixedBackend : public RasterBackend {
 public:
  int createFont(const FontSpec& s) override {
    created.push_back(s);
    if (s.face == "Missing") return -1;
    made.push_back(s);
    return static_cast<int>(made.size()) - 1;
  }
  void selectFont(int f) override { cur = f; }
  // Width is summed per code point, not per byte, so a multi-byte UTF-8 letter counts as one
  // character.
  int measure(std::string_view text) override {
    ++measures;
    int width = 0;
    for (char32_t c : codePoints(text)) width += c == U'@' ? 1000 : advance();
    return width;
  }
  // Records the requested size even when failRaster makes it refuse, so pixels() still returns a
  // buffer of that size.
  bool createRaster(int W, int H) override {
    ++rasters;
    w = W;
    h = H;
    return !failRaster;
  }
  void drawText(int x, int y, std::string_view text) override { texts.push_back({x, y, std::string(text), cur}); }
  // Black and white fills go to separate lists, each in call order.
  void fill(const rect& r, bool black) override { (black ? blacks : whites).push_back(r); }
  void stretch(const rgba&, const rect& dst) override { stretches.push_back(dst); }
  // Zeroed W · H · 4 bytes, enough for the size checks on a ticket's pixels.
  std::vector<std::uint8_t> pixels() override { return std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4); }

  int advance() const {
    // With no font selected, as after only failed creations, each character is one dot wide.
    if (cur < 0) return 1;
    return made[cur].wpx > 0 ? made[cur].wpx : made[cur].px / 2;
  }

  // created holds every request and made only the ones that succeeded.
  std::vector<FontSpec> created, made;
  int cur = -1, rasters = 0, measures = 0, w = 0, h = 0;
  bool failRaster = false;
  std::vector<Drawn> texts;
  std::vector<rect> blacks, whites, stretches;
};

// A text item whose characters are 10 dots wide, lines 22 dots apart.
item text(std::string s, int align = 0) {
  // A wpx font advances px + 2 dots per line, 22 here.
  item it;
  it.kind = kText;
  it.text = std::move(s);
  it.face = "Arial";
  it.px = 20;
  it.wpx = 10;
  it.align = align;
  return it;
}

item ofKind(ItemKind kind) {
  item it;
  it.kind = kind;
  return it;
}

// The strings drawn, in call order.
std::vector<std::string> lines(const FixedBackend& b) {
  std::vector<std::string> out;
  for (const Drawn& d : b.texts) out.push_back(d.text);
  return out;
}

// ---- wrapping -------------------------------------------------------------

struct WrapCase {
  const char* name;
  int W;  // usable width W - 16
  std::string text;
  std::vector<std::string> lines;  // every emitted line, empty ones included
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, Lines) {
  const WrapCase& c = GetParam();
  FixedBackend b;
  Rendered r = renderItemsWith(b, c.W, {text(c.text)}, nullptr, 0, 0);
  // Empty lines are not drawn but still take their line height.
  std::vector<std::string> drawn;
  for (const std::string& l : c.lines)
    if (!l.empty()) drawn.push_back(l);
  EXPECT_EQ(lines(b), drawn);
  // The height counts every line, blank ones too, at 22 dots each plus the 4-dot margins.
  EXPECT_EQ(r.ticket.H, 4 + 22 * static_cast<int>(c.lines.size()) + 4);
  int y = 4;
  size_t k = 0;
  for (const std::string& l : c.lines) {
    if (!l.empty()) {
      ASSERT_LT(k, b.texts.size());
      EXPECT_EQ(b.texts[k++].y, y) << l;
    }
    y += 22;
  }
}

// Widths: 116 leaves 100 dots, ten characters; 66 leaves five, 56 four and 36 two. "Đường" is five
// code points, so it breaks two per line. '@' is wider than any line but sits alone on one. In "ab
// cdefghij" the long word starts a line of its own instead of filling the space after "ab".
INSTANTIATE_TEST_SUITE_P(Rasteriser, Wrap,
                         ::testing::Values(
                             // K = 100: ten characters per line.
                             WrapCase{"two_words_fit", 116, "abcd efgh", {"abcd efgh"}},
                             WrapCase{"exact_fit_is_not_wider", 116, "abcd efghi", {"abcd efghi"}},
                             WrapCase{"third_word_wraps", 116, "abc def ghi", {"abc def", "ghi"}},
                             WrapCase{"spaces_collapse", 116, "  ab \t  cd   ", {"ab cd"}},
                             WrapCase{"crlf_and_nbsp_are_space",
                                      116,
                                      "ab\r\ncd\xC2\xA0"
                                      "ef",
                                      {"ab", "cd ef"}},
                             WrapCase{"empty_text_one_blank_line", 116, "", {""}},
                             WrapCase{"only_spaces_one_blank_line", 116, "   ", {""}},
                             WrapCase{"double_break_blank_middle", 116, "ab\n\ncd", {"ab", "", "cd"}},
                             WrapCase{"trailing_break", 116, "ab\n", {"ab", ""}},
                             WrapCase{"long_word_breaks_at_last_fit", 56, "abcdefghijk", {"abcd", "efgh", "ijk"}},
                             WrapCase{"rest_of_broken_word_joins_next", 56, "abcdefg hi", {"abcd", "efg", "hi"}},
                             WrapCase{"rest_and_short_word_share", 66, "abcdefg h", {"abcde", "fg h"}},
                             WrapCase{"word_after_short_one_breaks_alone", 56, "ab cdefghij", {"ab", "cdef", "ghij"}},
                             WrapCase{"breaks_by_code_point", 36, "Đường", {"Đư", "ờn", "g"}},
                             WrapCase{"char_wider_than_line", 116, "a@b", {"a", "@", "b"}},
                             WrapCase{"wide_char_alone", 116, "@", {"@"}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---- advances, alignment, heights -----------------------------------------

TEST(Rasteriser, LineAdvances) {
  // With wpx > 0 a line advances px + 2; otherwise px · 120 / 100 truncated, so 34 gives 40, 28
  // gives 33 and 17 gives 20.
  struct Case {
    int px, wpx, advance;
  } cases[] = {{20, 10, 22}, {24, 11, 26}, {34, 0, 40}, {28, 0, 33}, {17, 0, 20}};
  for (const Case& c : cases) {
    item it = text("a\nb");
    it.px = c.px;
    it.wpx = c.wpx;
    FixedBackend b;
    Rendered r = renderItemsWith(b, 576, {it}, nullptr, 0, 0);
    ASSERT_EQ(b.texts.size(), 2u);
    EXPECT_EQ(b.texts[1].y - b.texts[0].y, c.advance) << c.px << "/" << c.wpx;
    EXPECT_EQ(r.ticket.H, 4 + 2 * c.advance + 4);
  }
}

TEST(Rasteriser, TextAlignment) {
  struct Case {
    const char* name;
    std::string text;
    int align, x;
  } cases[] = {
      {"left", "abc", 0, 8},
      {"right_ends_8_from_edge", "abc", 2, 576 - 30 - 8},
      {"centre", "abc", 1, (576 - 30) / 2},
      {"other_value_centres", "abcd", 7, (576 - 40) / 2},
      {"right_too_wide_starts_at_0", "@", 2, 0},
      {"centre_too_wide_starts_at_0", "@", 1, 0},
  };
  // Right text ends 8 dots from the edge, and centred text starts at (576 - w) / 2, truncated. Any
  // align other than 0 and 2 centres, and a line wider than the ticket starts at 0 rather than at
  // a negative x.
  for (const Case& c : cases) {
    FixedBackend b;
    renderItemsWith(b, 576, {text(c.text, c.align)}, nullptr, 0, 0);
    ASSERT_EQ(b.texts.size(), 1u) << c.name;
    EXPECT_EQ(b.texts[0].x, c.x) << c.name;
  }
}

TEST(Rasteriser, CentredLineIsNotWrappedNorClamped) {
  item line = text("------------------------------", 0);  // 30 × 24 = 720 dots on 576
  line.kind = kCentredLine;
  line.px = 24;
  line.wpx = 24;
  FixedBackend b;
  // The centred line is neither wrapped nor clamped: it starts at (576 - 720) / 2 = -72 and
  // advances 24 + 2 = 26 dots.
  Rendered r = renderItemsWith(b, 576, {line, text("a")}, nullptr, 0, 0);
  ASSERT_EQ(b.texts.size(), 2u);
  // Its font is made only when it is drawn, after the text item's.
  EXPECT_EQ(b.texts[0], (Drawn{(576 - 720) / 2, 4, line.text, 1}));
  EXPECT_EQ(b.texts[1].y, 4 + 26);
  EXPECT_EQ(r.ticket.H, 4 + 26 + 22 + 4);
}

TEST(Rasteriser, RuleGapAndHeight) {
  item gap = ofKind(kGap);
  gap.gap = 30;
  FixedBackend b;
  Rendered r =
      renderItemsWith(b, 384, {ofKind(kRule), gap, ofKind(kRule), ofKind(static_cast<ItemKind>(99))}, nullptr, 0, 0);
  EXPECT_EQ(b.whites, (std::vector<rect>{{0, 0, 384, r.ticket.H}}));
  EXPECT_EQ(b.blacks, (std::vector<rect>{{8, 4 + 6, 368, 2}, {8, 4 + 18 + 30 + 6, 368, 2}}));
  EXPECT_EQ(r.ticket.H, 4 + 18 + 30 + 18 + 4);
  EXPECT_EQ(r.ticket.Pix.size(), static_cast<size_t>(384) * r.ticket.H * 4);
}

// ---- logo and QR ------------------------------------------------------------

rgba image(int w, int h) { return rgba{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, 0)}; }

TEST(Rasteriser, LogoGeometry) {
  struct Case {
    const char* name;
    int W, iw, ih, percent, align;
    rect drawn;
  } cases[] = {
      {"full_width", 576, 400, 200, 100, 1, {0, 4, 576, 288}},
      {"half_centred", 384, 400, 200, 50, 1, {96, 4, 192, 96}},
      {"half_left", 384, 400, 200, 50, 0, {0, 4, 192, 96}},
      {"half_right", 384, 400, 200, 50, 2, {192, 4, 192, 96}},
      {"over_100_is_full", 384, 400, 200, 150, 1, {0, 4, 384, 192}},
      {"height_truncates", 576, 3, 1, 50, 1, {144, 4, 288, 96}},
      {"negative_draws_nothing", 576, 400, 200, -20, 1, {288, 4, 0, 0}},
  };
  // Width is W · percent / 100 capped at W, and height is width · ih / iw truncated (288 · 1 / 3 =
  // 96). Left and right alignment use the ticket edges with no 8-dot margin, and a negative
  // percent gives an empty rect at the centre. Text follows 8 dots below the logo, even an empty
  // one.
  for (const Case& c : cases) {
    rgba logo = image(c.iw, c.ih);
    FixedBackend b;
    Rendered r = renderItemsWith(b, c.W, {ofKind(kLogo), text("a")}, &logo, c.percent, c.align);
    EXPECT_EQ(r.logos, std::vector<rect>{c.drawn}) << c.name;
    EXPECT_EQ(b.stretches, std::vector<rect>{c.drawn}) << c.name;
    ASSERT_EQ(b.texts.size(), 1u);
    EXPECT_EQ(b.texts[0].y, 4 + c.drawn.h + 8) << c.name;
  }
}

TEST(Rasteriser, LogoAndQRWithoutImageTakeNoSpace) {
  FixedBackend b;
  // Neither the null logo nor a QR item without a symbol takes height, so the text starts at the
  // top margin.
  Rendered r = renderItemsWith(b, 576, {ofKind(kLogo), ofKind(kQR), text("a")}, nullptr, 50, 1);
  EXPECT_TRUE(r.logos.empty());
  ASSERT_EQ(b.texts.size(), 1u);
  EXPECT_EQ(b.texts[0].y, 4);
  EXPECT_EQ(r.ticket.H, 4 + 22 + 4);
}

// Each dark module is filled as its own rect in row-major order, so for size 25 the fills are (0,
// 0), (24, 0), the 25 modules of row 12, then (0, 24).
std::shared_ptr<const QR> symbol(int size) {
  std::vector<std::uint8_t> dark(static_cast<size_t>(size) * size, 0);
  // Dark: the corner modules and the whole middle row.
  dark[0] = dark[size - 1] = dark[static_cast<size_t>(size - 1) * size] = 1;
  for (int x = 0; x < size; ++x) dark[static_cast<size_t>(size / 2) * size + x] = 1;
  return std::make_shared<const QR>(qrFromModules(size, std::move(dark)));
}

TEST(Rasteriser, QRGeometry) {
  struct Case {
    int W, align, x0;
  } cases[] = {{576, 1, 225}, {576, 0, 18}, {576, 2, 576 - 5 * 27 - 8}, {100, 1, 0}, {100, 2, 0}};
  // The symbol is 125 dots with a 2-module margin on each side: left x0 = 8 + 10 = 18, right 576 -
  // 8 - 10 - 125 = 433, centre (576 - 125) / 2 = 225. On 100 dots it is wider than the ticket and
  // starts at 0.
  for (const Case& c : cases) {
    item q = ofKind(kQR);
    q.qr = symbol(25);
    q.mod = 5;
    q.align = c.align;
    FixedBackend b;
    Rendered r = renderItemsWith(b, c.W, {ofKind(kRule), q}, nullptr, 0, 0);
    const int y0 = 4 + 18 + 6;
    // One fill for the rule, then 3 corners and the 25 modules of the middle row.
    ASSERT_EQ(b.blacks.size(), 1u + 3 + 25);
    std::vector<rect> modules(b.blacks.begin() + 1, b.blacks.end());
    EXPECT_EQ(modules.front(), (rect{c.x0, y0, 5, 5})) << c.W << "/" << c.align;
    EXPECT_EQ(modules[1], (rect{c.x0 + 24 * 5, y0, 5, 5}));
    EXPECT_EQ(modules[2], (rect{c.x0, y0 + 12 * 5, 5, 5}));
    EXPECT_EQ(modules.back(), (rect{c.x0, y0 + 24 * 5, 5, 5}));
    // A QR takes its size in dots plus 14: 6 above it and 8 below.
    EXPECT_EQ(r.ticket.H, 4 + 18 + 25 * 5 + 14 + 4);
  }
}

// ---- fonts, empty results, NUL ------------------------------------------------

TEST(Rasteriser, FontsAreCachedPerCallAndFailuresKeepThePrevious) {
  item bold = text("b");
  bold.bold = true;
  item missing = text("m");
  missing.face = "Missing";
  FixedBackend b;
  // Plain Arial becomes font 0, bold font 1, and "Missing" fails; the second "Missing" is not
  // requested again.
  renderItemsWith(b, 576, {text("a"), bold, text("c"), missing, bold, missing}, nullptr, 0, 0);
  // One creation per distinct font, the failed one included.
  EXPECT_EQ(b.created.size(), 3u);
  ASSERT_EQ(b.texts.size(), 6u);
  std::vector<int> fonts;
  for (const Drawn& d : b.texts) fonts.push_back(d.font);
  // "m" is drawn in whatever font was current before it.
  EXPECT_EQ(fonts, (std::vector<int>{0, 1, 0, 0, 1, 1}));
}

TEST(Rasteriser, EmptyListTouchesNothing) {
  FixedBackend b;
  // An empty list makes no raster and no font, even with a logo percent given; the width is kept
  // and the height is 0.
  Rendered r = renderItemsWith(b, 576, {}, nullptr, 50, 1);
  EXPECT_EQ(r.ticket.W, 576);
  EXPECT_EQ(r.ticket.H, 0);
  EXPECT_TRUE(r.ticket.Pix.empty());
  EXPECT_TRUE(r.logos.empty());
  EXPECT_TRUE(b.created.empty());
  EXPECT_EQ(b.rasters, 0);

  // The platform entry point gives the same empty result.
  Rendered platform = renderItems(384, {}, nullptr, 50, 1);
  EXPECT_EQ(platform.ticket.W, 384);
  EXPECT_EQ(platform.ticket.H, 0);
}

TEST(Rasteriser, RasterThatCannotBeMadeGivesEmptyResult) {
  rgba logo = image(4, 4);
  FixedBackend refused;
  refused.failRaster = true;
  // A refused raster gives the empty result: no text is drawn and no logo rect is reported,
  // although the logo was laid out.
  Rendered r = renderItemsWith(refused, 576, {ofKind(kLogo), text("a")}, &logo, 50, 1);
  EXPECT_EQ(r.ticket.W, 576);
  EXPECT_EQ(r.ticket.H, 0);
  EXPECT_TRUE(r.ticket.Pix.empty());
  EXPECT_TRUE(r.logos.empty());
  EXPECT_TRUE(refused.texts.empty());

  // A logo so tall that the raster would pass the size limit is not attempted.
  rgba thin = image(1, 1 << 20);
  FixedBackend b;
  // At 100 % this logo would be 576 dots wide and 576 · 2^20 high, so the size check stops it
  // before createRaster is ever called.
  r = renderItemsWith(b, 576, {ofKind(kLogo)}, &thin, 100, 1);
  EXPECT_EQ(r.ticket.H, 0);
  EXPECT_EQ(b.rasters, 0);
}

TEST(Rasteriser, TextEndsAtNul) {
  FixedBackend b;
  item c = text(std::string("xy\0z", 4), 1);
  c.kind = kCentredLine;
  // Both items stop at the NUL. "ab" is right-aligned at 576 - 20 - 8, and the centred line "xy"
  // sits at (576 - 20) / 2 on the next 22-dot line. Both use font 0 because their specs are the
  // same.
  renderItemsWith(b, 576, {text(std::string("ab\0cd ef", 8), 2), c}, nullptr, 0, 0);
  ASSERT_EQ(b.texts.size(), 2u);
  // Measured as drawn: "ab" is 20 dots wide.
  EXPECT_EQ(b.texts[0], (Drawn{576 - 20 - 8, 4, "ab", 0}));
  EXPECT_EQ(b.texts[1], (Drawn{(576 - 20) / 2, 4 + 22, "xy", 0}));
}

}  // namespace
}  // namespace qv
