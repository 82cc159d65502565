// The PNG decoder of loadLogo: the same pixels as stb_image (the decoder it
// replaced, kept here as the reference) for every kind of valid file, the
// decoder's message for every damaged or hostile one, and no crash or stray
// read on files cut short or with bytes changed. The files come from
// tests/data/render/png/make_png_files.py.
#include "render/png_decode.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/hex.h"
#include "data_files.h"
#include "render/render.h"

namespace qv {
namespace {

const std::string kUndecodable = "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)";

using test::readFile;
using test::testName;

std::string folder(const std::string& sub) { return test::renderData("png/" + sub); }
std::vector<std::string> pngNames(const std::string& sub) { return test::renderFiles("png/" + sub, ".png"); }

// What loadLogo gave before it had its own decoder: stb_image's 16-bit
// straight RGBA (8-bit files widened × 257), premultiplied and put over white.
std::optional<rgba> stbLogo(const std::string& bytes) {
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  const bool wide = stbi_is_16_bit_from_memory(data, len);
  void* px = wide ? static_cast<void*>(stbi_load_16_from_memory(data, len, &w, &h, &n, 4))
                  : static_cast<void*>(stbi_load_from_memory(data, len, &w, &h, &n, 4));
  if (!px) return std::nullopt;
  rgba out{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    auto sample = [&](int k) -> std::uint32_t {
      return wide ? static_cast<const stbi_us*>(px)[i * 4 + k] : static_cast<const stbi_uc*>(px)[i * 4 + k] * 257u;
    };
    const std::uint32_t a = sample(3);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t premultiplied = sample(2 - k) * a / 65535;
      out.pix[i * 4 + k] = static_cast<std::uint8_t>((premultiplied + 65535 - a) / 256);
    }
  }
  stbi_image_free(px);
  return out;
}

std::string pixelAt(const rgba& img, size_t i) {
  return toHex(std::string_view(reinterpret_cast<const char*>(img.pix.data()) + i * 4, 4));
}

class GoodFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(GoodFiles, SamePixelsAsStbImage) {
  const std::string path = folder("good/") + GetParam();
  Result<rgba> ours = loadLogo(path);
  ASSERT_TRUE(ours.has_value()) << ours.error().msg;
  std::optional<rgba> ref = stbLogo(readFile(path));
  ASSERT_TRUE(ref.has_value()) << stbi_failure_reason();
  ASSERT_EQ(ours->w, ref->w);
  ASSERT_EQ(ours->h, ref->h);
  ASSERT_EQ(ours->pix.size(), ref->pix.size());
  size_t differing = 0, first = 0;
  for (size_t i = ours->pix.size() / 4; i-- > 0;)
    if (!std::equal(ours->pix.begin() + i * 4, ours->pix.begin() + i * 4 + 4, ref->pix.begin() + i * 4)) {
      ++differing;
      first = i;
    }
  EXPECT_EQ(differing, 0u) << "first at (" << first % ours->w << ", " << first / ours->w << "): ours "
                           << pixelAt(*ours, first) << ", stb_image " << pixelAt(*ref, first);

  // Keep the comparison from passing on pictures that show nothing: a file
  // with tRNS has white (transparent) pixels, every other one has colours.
  const auto white = [&](size_t i) { return pixelAt(*ours, i) == "ffffff00"; };
  bool anyWhite = false, twoColours = false;
  for (size_t i = 0; i < ours->pix.size() / 4; ++i) {
    anyWhite = anyWhite || white(i);
    twoColours = twoColours || pixelAt(*ours, i) != pixelAt(*ours, 0);
  }
  if (GetParam().find("_trns") != std::string::npos) {
    EXPECT_TRUE(anyWhite);
  }
  if (GetParam().rfind("tiny_", 0) != 0) {
    EXPECT_TRUE(twoColours);
  }
}

INSTANTIATE_TEST_SUITE_P(Png, GoodFiles, ::testing::ValuesIn(pngNames("good")),
                         [](const auto& tc) { return testName(tc.param); });

class BadFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(BadFiles, DecoderMessage) {
  Result<rgba> img = loadLogo(folder("bad/") + GetParam());
  ASSERT_FALSE(img.has_value()) << img->w << " x " << img->h;
  EXPECT_EQ(img.error().msg, kUndecodable);
}

INSTANTIATE_TEST_SUITE_P(Png, BadFiles, ::testing::ValuesIn(pngNames("bad")),
                         [](const auto& tc) { return testName(tc.param); });

// Every valid file, cut at every length: refused until only the CRC of IEND
// is missing (which nothing needs), then decoded as the whole file.
TEST(Png, EveryTruncation) {
  for (const std::string& name : pngNames("good")) {
    const std::string bytes = readFile(folder("good/") + name);
    Result<rgba> whole = decodePngLogo(bytes);
    ASSERT_TRUE(whole.has_value()) << name;
    for (size_t n = 0; n < bytes.size(); ++n) {
      // A copy of exactly n bytes, so that a read past them is caught by
      // the address sanitizer.
      const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      Result<rgba> img = decodePngLogo(std::string_view(cut.data(), cut.size()));
      if (n + 4 < bytes.size()) {
        ASSERT_FALSE(img.has_value()) << name << " cut to " << n;
        EXPECT_EQ(img.error().msg, kUndecodable);
      } else {
        ASSERT_TRUE(img.has_value()) << name << " cut to " << n;
        EXPECT_EQ(img->pix, whole->pix) << name << " cut to " << n;
      }
    }
  }
}

// Every byte of every valid file changed in turn: whatever the decoder makes
// of it, it ends with the message or with a raster of the declared size.
TEST(Png, EveryByteChanged) {
  for (const std::string& name : pngNames("good")) {
    const std::string bytes = readFile(folder("good/") + name);
    std::vector<char> copy(bytes.begin(), bytes.end());
    for (size_t i = 0; i < copy.size(); ++i)
      for (unsigned char flip : std::initializer_list<unsigned char>{0x01, 0x80, 0xFF}) {
        copy[i] = static_cast<char>(bytes[i] ^ flip);
        Result<rgba> img = decodePngLogo(std::string_view(copy.data(), copy.size()));
        if (img)
          ASSERT_EQ(img->pix.size(), static_cast<size_t>(img->w) * img->h * 4) << name << " byte " << i;
        else
          ASSERT_EQ(img.error().msg, kUndecodable) << name << " byte " << i;
        copy[i] = bytes[i];
      }
  }
}

}  // namespace
}  // namespace qv
