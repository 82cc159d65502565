// Monochrome conversion and row trimming on small hand-made rasters.
#include "render/mono.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// A W × H raster of one colour (red, green, blue).
Ticket solid(int W, int H, int r, int g, int b) {
  Ticket t{W, H, std::vector<std::uint8_t>(static_cast<size_t>(W) * H * 4, 0)};
  for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i) {
    t.Pix[4 * i] = static_cast<std::uint8_t>(b);
    t.Pix[4 * i + 1] = static_cast<std::uint8_t>(g);
    t.Pix[4 * i + 2] = static_cast<std::uint8_t>(r);
  }
  return t;
}

Mono convert(const Ticket& t, std::vector<rect> logos = {}) { return toMono(t.W, t.H, t.Pix, logos); }

// Rows of '#' (black) and '.' (white).
Mono monoOf(const std::vector<std::string>& rows) {
  Mono m{rows.empty() ? 3 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
  for (const std::string& r : rows)
    for (char ch : r) m.Bits.push_back(ch == '#');
  return m;
}

std::vector<std::string> rowsOf(const Mono& m) {
  std::vector<std::string> out;
  for (int y = 0; y < m.H; ++y) {
    std::string r;
    for (int x = 0; x < m.W; ++x) r += m.Black(x, y) ? '#' : '.';
    out.push_back(r);
  }
  return out;
}

// ---- threshold outside logos ----------------------------------------------

struct Colour {
  const char* name;
  int r, g, b;
  bool black;
};

class Threshold : public ::testing::TestWithParam<Colour> {};

TEST_P(Threshold, LumaBelow140IsBlack) {
  const Colour& c = GetParam();
  const Mono m = convert(solid(3, 2, c.r, c.g, c.b));
  ASSERT_EQ(m.W, 3);
  ASSERT_EQ(m.H, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(m.Black(x, y), c.black) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Mono, Threshold,
                         ::testing::Values(Colour{"grey139", 139, 139, 139, true},
                                           Colour{"grey140", 140, 140, 140, false},  // exactly 140: white
                                           Colour{"white", 255, 255, 255, false}, Colour{"black", 0, 0, 0, true},
                                           // Text anti-aliasing greys lighter than 140 vanish.
                                           Colour{"grey200", 200, 200, 200, false},
                                           // The weights tell red from blue: 88 + 29 = 117 is black,
                                           // while the same bytes read the wrong way round give 164.
                                           Colour{"azure", 0, 150, 255, true}, Colour{"orange", 255, 150, 0, false},
                                           Colour{"pure_green", 0, 255, 0, false},  // 149.685
                                           Colour{"green_238", 0, 238, 0, true}),   // 139.706
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---- dithering inside logos -----------------------------------------------

TEST(Mono, DitherOfATwoByTwoLogoFollowsTheErrorByHand) {
  // Grey 100 everywhere. (0,0): 100 black, error 100 → right +43.75,
  // below +31.25, below-right +6.25. (1,0): 143.75 white, error −111.25 →
  // below-left −20.86, below −34.77. (0,1): 110.39 black, error → right
  // +48.30. (1,1): 100 + 6.25 − 34.77 + 48.30 = 119.78 black.
  const Mono m = convert(solid(2, 2, 100, 100, 100), {rect{0, 0, 2, 2}});
  EXPECT_EQ(rowsOf(m), (std::vector<std::string>{"#.", "##"}));
  // Without the logo rectangle the same pixels are thresholded: all black.
  EXPECT_EQ(rowsOf(convert(solid(2, 2, 100, 100, 100))), (std::vector<std::string>{"##", "##"}));
}

TEST(Mono, DitherKeepsTheAverageGreyOfAPhotograph) {
  for (int grey : {40, 100, 150, 220}) {
    const Mono m = convert(solid(64, 64, grey, grey, grey), {rect{0, 0, 64, 64}});
    int black = 0;
    for (std::uint8_t b : m.Bits) black += b;
    const double share = black / (64.0 * 64.0);
    EXPECT_NEAR(share, 1.0 - grey / 255.0, 0.02) << grey;
  }
}

TEST(Mono, ErrorNeverCrossesTheEdgeOfTheLogoArea) {
  // A light photograph (grey 150) with a logo rectangle in the middle: around
  // it the plain threshold leaves everything white, and the dots inside are
  // exactly those of the rectangle dithered on its own.
  const Ticket big = solid(20, 12, 150, 150, 150);
  const rect area{5, 3, 9, 6};
  const Mono m = convert(big, {area});
  const Mono alone = convert(solid(area.w, area.h, 150, 150, 150), {rect{0, 0, area.w, area.h}});
  int inside = 0;
  for (int y = 0; y < big.H; ++y)
    for (int x = 0; x < big.W; ++x) {
      const bool in = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
      if (in) {
        EXPECT_EQ(m.Black(x, y), alone.Black(x - area.x, y - area.y)) << x << "," << y;
        inside += m.Black(x, y);
      } else {
        EXPECT_FALSE(m.Black(x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(inside, 0);  // the photograph does show
}

TEST(Mono, TwoLogoRectanglesShareOneArea) {
  // Two touching rectangles act as one area: the error flows across their
  // common edge, so the result equals one rectangle covering both.
  const Ticket t = solid(16, 8, 90, 90, 90);
  EXPECT_EQ(convert(t, {rect{0, 0, 8, 8}, rect{8, 0, 8, 8}}).Bits, convert(t, {rect{0, 0, 16, 8}}).Bits);
  // A rectangle reaching past the raster is cut to it.
  EXPECT_EQ(convert(t, {rect{-4, -4, 40, 40}}).Bits, convert(t, {rect{0, 0, 16, 8}}).Bits);
}

TEST(Mono, EmptyRasterGivesEmptyMono) {
  const Mono m = toMono(576, 0, {}, {});
  EXPECT_EQ(m.W, 576);
  EXPECT_EQ(m.H, 0);
  EXPECT_TRUE(m.Bits.empty());
}

TEST(Mono, MonoToTicketPaintsBlackAndWhite) {
  const Ticket t = monoToTicket(monoOf({"#.", ".#"}));
  ASSERT_EQ(t.Pix.size(), 16u);
  const std::vector<std::uint8_t> want{0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0};
  EXPECT_EQ(t.Pix, want);
}

// ---- trimming ---------------------------------------------------------------

struct TrimCase {
  const char* name;
  std::vector<std::string> rows;
  bool top, bottom;
  std::vector<std::string> want;
};

class Trim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trim, KeepsTwoBlankRowsBesideTheContent) {
  const TrimCase& c = GetParam();
  const Mono m = trimRows(monoOf(c.rows), c.top, c.bottom);
  EXPECT_EQ(m.W, 3);
  EXPECT_EQ(rowsOf(m), c.want);
  EXPECT_EQ(m.Bits.size(), 3 * c.want.size());
}

INSTANTIATE_TEST_SUITE_P(
    Mono, Trim,
    ::testing::Values(
        // Head: trimmed at the bottom only; two blank rows stay under the content.
        TrimCase{"bottom", {"...", "#..", "...", "...", "...", "..."}, false, true, {"...", "#..", "...", "..."}},
        TrimCase{"bottom_content_at_end", {"...", "...", ".#."}, false, true, {"...", "...", ".#."}},
        TrimCase{"bottom_one_from_end", {"#..", "..#", "..."}, false, true, {"#..", "..#", "..."}},
        TrimCase{"bottom_blank", {"...", "...", "...", "..."}, false, true, {"...", "..."}},
        // Foot: trimmed at the top only; two blank rows stay above the content.
        TrimCase{"top", {"...", "...", "...", "...", "#.#", "..."}, true, false, {"...", "...", "#.#", "..."}},
        TrimCase{"top_content_at_row_1", {"...", "#..", "..."}, true, false, {"...", "#..", "..."}},
        TrimCase{"top_blank", {"...", "...", "...", "..."}, true, false, {"...", "..."}},
        TrimCase{"top_blank_one_row", {"..."}, true, false, {"..."}},
        // Both, and neither.
        TrimCase{"both",
                 {"...", "...", "...", "...", "#..", "...", ".#.", "...", "...", "...", "..."},
                 true,
                 true,
                 {"...", "...", "#..", "...", ".#.", "...", "..."}},
        TrimCase{"both_blank", {"...", "...", "...", "...", "..."}, true, true, {"...", "..."}},
        TrimCase{"neither", {"...", "#..", "..."}, false, false, {"...", "#..", "..."}},
        TrimCase{"empty", {}, true, true, {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Mono, TrimmingAnEmptyRasterKeepsItsWidth) {
  const Mono m = trimRows(Mono{576, 0, {}}, false, true);
  EXPECT_EQ(m.W, 576);
  EXPECT_EQ(m.H, 0);
}

}  // namespace
}  // namespace qv
