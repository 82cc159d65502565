// The PNG of packed rows: the pixels monoPng writes for the same picture,
// and nothing for a picture that is not there.
#include "render/png.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdint>
#include <random>
#include <vector>

namespace qv {
namespace {

// The grey samples of a PNG held in memory, or nothing.
std::vector<std::uint8_t> greys(const std::string& png, int& w, int& h) {
  int n = 0;
  unsigned char* px =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()), &w, &h, &n, 1);
  if (!px) return {};
  std::vector<std::uint8_t> out(px, px + static_cast<size_t>(w) * h);
  stbi_image_free(px);
  return out;
}

std::vector<std::uint8_t> packRows(const Mono& m) {
  const size_t stride = (static_cast<size_t>(m.W) + 7) / 8;
  std::vector<std::uint8_t> rows(stride * m.H, 0);
  for (int y = 0; y < m.H; ++y)
    for (int x = 0; x < m.W; ++x)
      if (m.Black(x, y)) rows[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return rows;
}

// Black dots 0, white 255, as monoPng writes them.
TEST(PackedMonoPng, HasThePixelsOfMonoPng) {
  std::mt19937 random(7);
  // The last one, of random dots, compresses to over a megabyte: its data
  // spans two IDAT chunks.
  const std::pair<int, int> sizes[] = {{1, 1}, {8, 2}, {13, 5}, {576, 3}, {576, 16384}};
  for (const auto& [w, h] : sizes) {
    Mono m{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h)};
    for (auto& dot : m.Bits) dot = static_cast<std::uint8_t>(random() & 1);
    std::vector<std::uint8_t> want(m.Bits.size());
    for (size_t i = 0; i < want.size(); ++i) want[i] = m.Bits[i] ? 0 : 255;
    if (h < 16) {
      int w1 = 0, h1 = 0;
      EXPECT_TRUE(greys(monoPng(m), w1, h1) == want);
    }
    int w2 = 0, h2 = 0;
    const std::string png = packedMonoPng(w, h, packRows(m));
    const auto got = greys(png, w2, h2);
    ASSERT_FALSE(got.empty()) << w << "x" << h;
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
    EXPECT_TRUE(got == want) << w << "x" << h;
    if (h == 16384) {
      EXPECT_NE(png.find("IDAT", png.find("IDAT") + 4), std::string::npos);
    }
  }
}

TEST(PackedMonoPng, NothingForAPictureThatIsNotThere) {
  const std::vector<std::uint8_t> rows(8, 0);
  EXPECT_TRUE(packedMonoPng(0, 1, rows).empty());
  EXPECT_TRUE(packedMonoPng(8, 0, rows).empty());
  EXPECT_TRUE(packedMonoPng(-8, 1, rows).empty());
  EXPECT_TRUE(packedMonoPng(9, 5, rows).empty()) << "5 rows of 2 bytes";
  EXPECT_FALSE(packedMonoPng(9, 4, rows).empty());
}

}  // namespace
}  // namespace qv
