// Logo scaling of the FreeType backend: area averages when shrinking, linear
// steps when enlarging, and nothing written outside the rectangle or raster.
#include "render/resample.h"

#include <gtest/gtest.h>

#include <vector>

#include "print.h"

namespace qv {
namespace {

// A one-row (or one-column) grey image of the values.
rgba greyLine(const std::vector<int>& values, bool column) {
  const int n = static_cast<int>(values.size());
  rgba img{column ? 1 : n, column ? n : 1, {}};
  for (int v : values) img.pix.insert(img.pix.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 0});
  return img;
}

std::vector<int> ramp(int n, int step) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i * step % 256);
  return v;
}

std::vector<int> halves(int n, int a, int b) {
  std::vector<int> v(n, a);
  std::fill(v.begin() + n / 2, v.end(), b);
  return v;
}

struct Raster {
  int W, H;
  std::vector<std::uint8_t> pix;
  Raster(int w, int h) : W(w), H(h), pix(static_cast<size_t>(w) * h * 4, 0xAB) {}
  int grey(int x, int y) const { return pix[(static_cast<size_t>(y) * W + x) * 4 + 1]; }
};

// Each case runs along a row and down a column: columns and rows are
// weighted separately (rows with coarser weights unless the shrinking is
// strong), and both must give the same averages.
TEST(Resample, LineValues) {
  struct Case {
    const char* name;
    std::vector<int> src;
    int dn;
    std::vector<int> want;
  } cases[] = {
      {"same_size", {0, 90, 255}, 3, {0, 90, 255}},
      {"halve_averages_pairs", {0, 255, 100, 200}, 2, {128, 150}},
      {"fractional_cover", {0, 90, 180}, 2, {30, 150}},
      {"all_into_one", {0, 60, 120, 180}, 1, {90}},
      {"double_is_linear", {0, 200}, 4, {0, 50, 150, 200}},
      {"one_pixel_fills", {77}, 3, {77, 77, 77}},
      {"shrink_ramp_by_8", ramp(16, 10), 2, {35, 115}},
      {"shrink_ramp_by_20", ramp(40, 6), 2, {57, 177}},
      {"shrink_by_50", halves(100, 0, 200), 2, {0, 200}},
      {"shrink_ramp_by_100", ramp(100, 2), 1, {99}},
      {"shrink_by_1000", halves(2000, 255, 10), 2, {255, 10}},
  };
  for (const Case& c : cases)
    for (bool column : {false, true}) {
      const int n = c.dn;
      Raster r(column ? 1 : n, column ? n : 1);
      stretchInto(greyLine(c.src, column), rect{0, 0, r.W, r.H}, r.pix.data(), r.W, r.H);
      std::vector<int> got;
      for (int i = 0; i < n; ++i) got.push_back(column ? r.grey(0, i) : r.grey(i, 0));
      EXPECT_EQ(got, c.want) << c.name << (column ? " down a column" : " along a row");
    }
}

TEST(Resample, FlatColourStaysExactAndChannelsStaySeparate) {
  rgba img{7, 5, {}};
  for (int i = 0; i < 35; ++i) img.pix.insert(img.pix.end(), {10, 128, 250, 0});
  Raster r(40, 30);
  stretchInto(img, rect{3, 2, 31, 23}, r.pix.data(), r.W, r.H);
  for (int y = 0; y < r.H; ++y)
    for (int x = 0; x < r.W; ++x) {
      const std::uint8_t* p = r.pix.data() + (static_cast<size_t>(y) * r.W + x) * 4;
      bool inside = x >= 3 && x < 34 && y >= 2 && y < 25;
      if (inside) {
        EXPECT_EQ(p[0], 10);
        EXPECT_EQ(p[1], 128);
        EXPECT_EQ(p[2], 250);
        EXPECT_EQ(p[3], 0);
      } else {
        EXPECT_EQ(p[0], 0xAB) << x << "," << y;
      }
    }
}

TEST(Resample, RectanglePastTheRasterIsCut) {
  // A vertical ramp 0..250 shrunk to a 6 × 5 rectangle that sticks out of a
  // 4 × 3 raster on every side; the visible pixels keep their place.
  rgba img{12, 10, {}};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) img.pix.insert(img.pix.end(), {0, std::uint8_t(y * 25 + 10), 0, 0});
  Raster whole(6, 5);
  stretchInto(img, rect{0, 0, 6, 5}, whole.pix.data(), whole.W, whole.H);
  Raster cut(4, 3);
  stretchInto(img, rect{-1, -1, 6, 5}, cut.pix.data(), cut.W, cut.H);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(cut.grey(x, y), whole.grey(x + 1, y + 1)) << x << "," << y;
  Raster far(4, 3);
  stretchInto(img, rect{10, 10, 6, 5}, far.pix.data(), far.W, far.H);
  stretchInto(img, rect{0, 0, 0, 5}, far.pix.data(), far.W, far.H);
  EXPECT_EQ(far.pix, std::vector<std::uint8_t>(4 * 3 * 4, 0xAB));
}

}  // namespace
}  // namespace qv
