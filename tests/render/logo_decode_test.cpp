// The JPEG and BMP decoders of logos against stb_image (the decoder they
// replaced, kept here as the reference): the same pixels for every layout a
// file can have; and large logos of every format kept at the size they are
// drawn from: the same pixels as the whole picture decoded by stb_image and
// then reduced. The files come from tests/data/render/jpeg/make_jpeg_files.py,
// tests/data/render/bmp/make_bmp_files.py and ../make_fixtures.py.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/hex.h"
#include "data_files.h"
#include "scratch_folder.h"
#include "render/bmp_decode.h"
#include "render/jpeg_decode.h"
#include "render/logo_reduce.h"
#include "render/png_decode.h"
#include "render/render.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::string kUndecodable = "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)";

using test::readFile;
using test::testName;

std::string dataPath(const std::string& sub) { return test::renderData(sub); }
std::vector<std::string> files(const std::string& sub, const std::string& ext) { return test::renderFiles(sub, ext); }

// stb_image's picture (three channels) as a raster of blue, green, red, 0.
std::optional<rgba> stbRaster(const std::string& bytes) {
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                      &w, &h, &n, 3);
  if (!px) return std::nullopt;
  rgba out{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    out.pix[i * 4 + 0] = px[i * 3 + 2];
    out.pix[i * 4 + 1] = px[i * 3 + 1];
    out.pix[i * 4 + 2] = px[i * 3 + 0];
  }
  stbi_image_free(px);
  return out;
}

// The reduction as logo_reduce.h states it, written out plainly: kept
// pixel (x, y) is the rounded mean of the input columns c with c × w / W == x
// and rows r with r × h / H == y.
rgba boxMean(const rgba& in, int w, int h) {
  rgba out{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  auto first = [](long long j, long long n, long long m) { return (j * n + m - 1) / m; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const long long r0 = first(y, in.h, h), r1 = first(y + 1, in.h, h);
      const long long c0 = first(x, in.w, w), c1 = first(x + 1, in.w, w);
      const long long count = (r1 - r0) * (c1 - c0);
      for (int k = 0; k < 3; ++k) {
        long long sum = 0;
        for (long long r = r0; r < r1; ++r)
          for (long long c = c0; c < c1; ++c) sum += in.pix[(static_cast<size_t>(r) * in.w + c) * 4 + k];
        out.pix[(static_cast<size_t>(y) * w + x) * 4 + k] = static_cast<std::uint8_t>((sum + count / 2) / count);
      }
    }
  return out;
}

std::string pixelAt(const rgba& img, size_t i) {
  return toHex(std::string_view(reinterpret_cast<const char*>(img.pix.data()) + i * 4, 4));
}

// Same size and the same pixels; on a difference, where the first one is.
::testing::AssertionResult samePixels(const rgba& ours, const rgba& ref) {
  if (ours.w != ref.w || ours.h != ref.h)
    return ::testing::AssertionFailure() << "size " << ours.w << "x" << ours.h << ", want " << ref.w << "x" << ref.h;
  if (ours.pix.size() != ref.pix.size()) return ::testing::AssertionFailure() << "raster of the wrong size";
  size_t differing = 0, first = 0;
  for (size_t i = ours.pix.size() / 4; i-- > 0;)
    if (!std::equal(ours.pix.begin() + i * 4, ours.pix.begin() + i * 4 + 4, ref.pix.begin() + i * 4)) {
      ++differing;
      first = i;
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first % ours.w << ", "
                                       << first / ours.w << "): ours " << pixelAt(ours, first) << ", want "
                                       << pixelAt(ref, first);
}

// A picture worth comparing shows more than one colour.
bool varied(const rgba& img) {
  for (size_t i = 1; i < img.pix.size() / 4; ++i)
    if (pixelAt(img, i) != pixelAt(img, 0)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Small files: the pixels stb_image gave

class JpegGood : public ::testing::TestWithParam<std::string> {};

TEST_P(JpegGood, SamePixelsAsStbImage) {
  const std::string bytes = readFile(dataPath("jpeg/good/" + GetParam()));
  Result<rgba> ours = decodeJpegLogo(bytes);
  ASSERT_TRUE(ours.has_value()) << ours.error().msg;
  std::optional<rgba> ref = stbRaster(bytes);
  ASSERT_TRUE(ref.has_value()) << stbi_failure_reason();
  EXPECT_TRUE(samePixels(*ours, *ref));
  EXPECT_EQ(ours->fullW, 0) << "kept at its own size";
  if (ours->w > 1) {
    EXPECT_TRUE(varied(*ours));
  }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegGood, ::testing::ValuesIn(files("jpeg/good", ".jpg")),
                         [](const auto& tc) { return testName(tc.param); });

class JpegBad : public ::testing::TestWithParam<std::string> {};

TEST_P(JpegBad, DecoderMessage) {
  Result<rgba> img = decodeJpegLogo(readFile(dataPath("jpeg/bad/" + GetParam())));
  ASSERT_FALSE(img.has_value()) << img->w << " x " << img->h;
  EXPECT_EQ(img.error().msg, kUndecodable);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegBad, ::testing::ValuesIn(files("jpeg/bad", ".jpg")),
                         [](const auto& tc) { return testName(tc.param); });

// Every good file cut at every length, and with bytes changed: the message
// or a raster of its size, never a read past the bytes (a copy of exactly
// the bytes, for the address sanitizer).
TEST(Jpeg, CutShortOrChanged) {
  for (const std::string& name : files("jpeg/good", ".jpg")) {
    const std::string bytes = readFile(dataPath("jpeg/good/" + name));
    for (size_t n = 0; n < bytes.size(); n += 7) {
      const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      Result<rgba> img = decodeJpegLogo(std::string_view(cut.data(), cut.size()));
      ASSERT_FALSE(img.has_value()) << name << " cut to " << n << ": a file without its end marker";
      EXPECT_EQ(img.error().msg, kUndecodable);
    }
    std::vector<char> copy(bytes.begin(), bytes.end());
    for (size_t i = 0; i < copy.size(); i += 3) {
      copy[i] = static_cast<char>(bytes[i] ^ 0x5A);
      Result<rgba> img = decodeJpegLogo(std::string_view(copy.data(), copy.size()));
      if (img)
        ASSERT_EQ(img->pix.size(), static_cast<size_t>(img->w) * img->h * 4) << name << " byte " << i;
      else
        ASSERT_EQ(img.error().msg, kUndecodable) << name << " byte " << i;
      copy[i] = bytes[i];
    }
  }
}

struct BmpFile {
  std::string path;
  std::string sameAs;  // another file with the same pixels, for one stb_image refuses
};

std::vector<BmpFile> bmpFiles() {
  std::vector<BmpFile> out;
  for (const std::string& n : files("", ".bmp"))
    if (n.starts_with("bmp") || n.starts_with("one")) out.push_back({n, ""});
  for (const std::string& n : files("bmp/good", ".bmp"))
    out.push_back({"bmp/good/" + n, n.starts_with("with_gap") ? "bmp/good/v4_rgb24_13x7.bmp" : ""});
  return out;
}

class Bmp : public ::testing::TestWithParam<BmpFile> {};

TEST_P(Bmp, SamePixelsAsStbImage) {
  const BmpFile& k = GetParam();
  Result<rgba> ours = decodeBmp(readFile(dataPath(k.path)), "x.bmp");
  ASSERT_TRUE(ours.has_value()) << ours.error().msg;
  std::optional<rgba> ref = stbRaster(readFile(dataPath(k.sameAs.empty() ? k.path : k.sameAs)));
  ASSERT_TRUE(ref.has_value()) << stbi_failure_reason();
  EXPECT_TRUE(samePixels(*ours, *ref));
}

INSTANTIATE_TEST_SUITE_P(Bmp, Bmp, ::testing::ValuesIn(bmpFiles()),
                         [](const auto& tc) { return testName(fs::path(tc.param.path).filename().string()); });

// ---------------------------------------------------------------------------
// The size a logo is kept at

TEST(KeptSize, OwnSizeUpToTwiceTheWidestDrawnLogoAndTwoMegapixels) {
  struct Case {
    std::uint32_t w, h;
    KeptSize want;
  };
  const Case cases[] = {
      {1, 1, {1, 1}},
      {576, 576, {576, 576}},
      {1151, 1000, {1151, 1000}},   // just under twice 576 wide
      {1152, 100, {576, 50}},       // twice: halved
      {8192, 8192, {585, 585}},     // 14 times
      {1000, 3000, {500, 1500}},    // 3 Mpx: halved for the pixels alone
      {1448, 1448, {724, 724}},     // 2.1 Mpx
      {1024, 65535, {170, 10922}},  // tall: 6 times, narrower than drawn (too tall to store anyway)
      {65535, 1024, {579, 9}},
      {4000, 3000, {666, 500}},     // a photograph: 6 times
  };
  for (const Case& k : cases) EXPECT_EQ(keptSize(k.w, k.h), k.want) << k.w << " x " << k.h;
  for (const Case& k : cases) EXPECT_LE(std::uint64_t{k.want.w} * k.want.h, kMaxKeptPixels);
}

// Rows in any order, and rows in parts (interlaced), give the same raster.
TEST(Reducer, RowsInAnyOrderAndInParts) {
  const int w = 1300, h = 37;
  rgba in{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (size_t i = 0; i < in.pix.size(); ++i) in.pix[i] = static_cast<std::uint8_t>((i * 7919) % 251);
  for (size_t i = 3; i < in.pix.size(); i += 4) in.pix[i] = 0;
  const KeptSize kept = keptSize(w, h);
  ASSERT_EQ(kept, (KeptSize{650, 18}));
  const rgba want = boxMean(in, 650, 18);
  auto row = [&](int y) { return in.pix.data() + static_cast<size_t>(y) * w * 4; };

  Reducer down(w, h, w, h), up(w, h, w, h), parts(w, h, w, h);
  for (int y = 0; y < h; ++y) down.add(static_cast<std::uint32_t>(y), row(y), w);
  for (int y = h; y-- > 0;) up.add(static_cast<std::uint32_t>(y), row(y), w);
  // In parts, as an interlaced file gives them: the even columns of the
  // even rows (from the bottom), the odd rows whole, the rest.
  auto give = [&](int y, int x0, int dx) {
    std::vector<std::uint8_t> part;
    for (int x = x0; x < w; x += dx) part.insert(part.end(), row(y) + x * 4, row(y) + x * 4 + 4);
    parts.add(static_cast<std::uint32_t>(y), part.data(), static_cast<std::uint32_t>(part.size() / 4),
              static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(dx));
  };
  for (int y = (h - 1) / 2 * 2; y >= 0; y -= 2) give(y, 0, 2);
  for (int y = 1; y < h; y += 2) give(y, 0, 1);
  for (int y = 0; y < h; y += 2) give(y, 1, 2);
  const rgba a = down.finish(), b = up.finish(), c = parts.finish();
  EXPECT_TRUE(samePixels(a, want));
  EXPECT_TRUE(samePixels(b, want));
  EXPECT_TRUE(samePixels(c, want));
  EXPECT_EQ(a.fullW, w);
  EXPECT_EQ(a.fullH, h);
}

// ---------------------------------------------------------------------------
// Large logos: decoded reduced, the same as decoded whole and then reduced

struct Picture {
  int w, h;
  std::uint8_t at(int x, int y, int c) const {
    // Detail at every scale: stripes, a gradient and a checker of 3 × 5.
    const int v = (x * (c + 3) + y * (7 - c)) % 256 + ((x / 3 + y / 5) % 2) * 40 + (x * y % 97);
    return static_cast<std::uint8_t>(v % 256);
  }
};

void putBe32(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void pngChunk(std::string& out, const char* type, const std::string& data) {
  putBe32(out, static_cast<std::uint32_t>(data.size()));
  out += type;
  out += data;
  putBe32(out, 0);  // the decoders do not check CRCs
}

// A PNG of the picture: 8-bit RGB or 16-bit RGBA (alpha opaque), plain or
// Adam7-interlaced.
std::string pngOf(const Picture& p, bool sixteen, bool adam7) {
  const int channels = sixteen ? 4 : 3, bytes = sixteen ? 2 : 1;
  std::string raw;
  auto rowOf = [&](int y, int x0, int dx) {
    raw += '\0';
    for (int x = x0; x < p.w; x += dx)
      for (int c = 0; c < channels; ++c)
        for (int b = 0; b < bytes; ++b) raw += static_cast<char>(c == 3 ? 0xFF : p.at(x, y, c) ^ (b * 0x5A));
  };
  if (!adam7) {
    for (int y = 0; y < p.h; ++y) rowOf(y, 0, 1);
  } else {
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& ps : passes)
      if (p.w > ps[0])
        for (int y = ps[1]; y < p.h; y += ps[3]) rowOf(y, ps[0], ps[2]);
  }
  const auto rawSize = static_cast<uInt>(raw.size());  // far below 4 GiB
  uLongf size = compressBound(rawSize);
  std::string z(size, '\0');
  EXPECT_EQ(
      compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), rawSize, 1),
      Z_OK);
  z.resize(size);
  std::string ihdr;
  putBe32(ihdr, static_cast<std::uint32_t>(p.w));
  putBe32(ihdr, static_cast<std::uint32_t>(p.h));
  ihdr += static_cast<char>(sixteen ? 16 : 8);
  ihdr += static_cast<char>(sixteen ? 6 : 2);
  ihdr += std::string("\0\0", 2);
  ihdr += static_cast<char>(adam7 ? 1 : 0);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  pngChunk(out, "IHDR", ihdr);
  pngChunk(out, "IDAT", z);
  pngChunk(out, "IEND", "");
  return out;
}

void putLe(std::string& s, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP of the picture: 24-bit, or 1-bit (a pixel is black when its first
// channel is odd), rows from the bottom or from the top.
std::string bmpOf(const Picture& p, int bpp, bool topDown) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(p.w) * bpp + 31) / 32 * 4;
  const std::uint32_t palette = bpp == 1 ? 8 : 0, offset = 54 + palette;
  std::string out = "BM";
  putLe(out, offset + stride * static_cast<std::uint32_t>(p.h), 4);
  putLe(out, 0, 4);
  putLe(out, offset, 4);
  putLe(out, 40, 4);
  putLe(out, static_cast<std::uint32_t>(p.w), 4);
  putLe(out, static_cast<std::uint32_t>(topDown ? -p.h : p.h), 4);
  putLe(out, 1, 2);
  putLe(out, static_cast<std::uint32_t>(bpp), 2);
  out += std::string(24, '\0');
  if (bpp == 1) out += std::string("\xFF\xFF\xFF\0\x10\x20\x30\0", 8);
  for (int r = 0; r < p.h; ++r) {
    const int y = topDown ? r : p.h - 1 - r;
    std::string row;
    if (bpp == 24) {
      for (int x = 0; x < p.w; ++x)
        for (int c = 2; c >= 0; --c) row += static_cast<char>(p.at(x, y, c));
    } else {
      for (int x = 0; x < p.w; x += 8) {
        int b = 0;
        for (int i = 0; i < 8 && x + i < p.w; ++i) b |= (p.at(x + i, y, 0) & 1) << (7 - i);
        row += static_cast<char>(b);
      }
    }
    row.resize(stride, '\0');
    out += row;
  }
  return out;
}

// A baseline JPEG of the picture (stb_image_write: 4:2:0 at this quality).
std::string jpegOf(const Picture& p) {
  std::vector<std::uint8_t> rgb(static_cast<size_t>(p.w) * p.h * 3);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * p.w + x) * 3 + c] = p.at(x, y, c);
  std::string out;
  stbi_write_jpg_to_func([](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  }, &out, p.w, p.h, 3, rgb.data(), 80);
  return out;
}

// What stb_image makes of a PNG (16-bit samples over white, as the logo
// path composites them) before the reduction.
std::optional<rgba> stbPng16(const std::string& bytes) {
  int w = 0, h = 0, n = 0;
  stbi_us* px = stbi_load_16_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                         &w, &h, &n, 4);
  if (!px) return std::nullopt;
  rgba out{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
    for (int k = 0; k < 3; ++k) out.pix[i * 4 + k] = static_cast<std::uint8_t>(px[i * 4 + 2 - k] / 256);
  stbi_image_free(px);
  return out;
}

struct LargeCase {
  const char* name;
  int w, h;
  enum Format { kPng8, kPng16, kPng8Adam7, kBmp24Up, kBmp24Down, kBmp1, kJpeg } format;
};

class Large : public ::testing::TestWithParam<LargeCase> {};

TEST_P(Large, ReducedWhileDecodedIsTheWholePictureReduced) {
  const LargeCase& k = GetParam();
  const Picture p{k.w, k.h};
  std::string bytes;
  Result<rgba> ours = fail("");
  switch (k.format) {
    case LargeCase::kPng8:
    case LargeCase::kPng16:
    case LargeCase::kPng8Adam7:
      bytes = pngOf(p, k.format == LargeCase::kPng16, k.format == LargeCase::kPng8Adam7);
      ours = decodePngLogo(bytes);
      break;
    case LargeCase::kBmp24Up:
    case LargeCase::kBmp24Down:
    case LargeCase::kBmp1:
      bytes = bmpOf(p, k.format == LargeCase::kBmp1 ? 1 : 24, k.format == LargeCase::kBmp24Down);
      ours = decodeBmp(bytes, "x.bmp");
      break;
    case LargeCase::kJpeg:
      bytes = jpegOf(p);
      ours = decodeJpegLogo(bytes);
      break;
  }
  ASSERT_TRUE(ours.has_value()) << ours.error().msg;
  const std::optional<rgba> whole = k.format == LargeCase::kPng16 ? stbPng16(bytes) : stbRaster(bytes);
  ASSERT_TRUE(whole.has_value()) << stbi_failure_reason();
  const KeptSize kept = keptSize(static_cast<std::uint32_t>(k.w), static_cast<std::uint32_t>(k.h));
  ASSERT_LT(kept.w, static_cast<std::uint32_t>(k.w)) << "the case is meant to be reduced";
  EXPECT_TRUE(samePixels(*ours, boxMean(*whole, static_cast<int>(kept.w), static_cast<int>(kept.h))));
  EXPECT_EQ(ours->fullW, k.w);
  EXPECT_EQ(ours->fullH, k.h);
}

INSTANTIATE_TEST_SUITE_P(
    Logo, Large,
    ::testing::Values(LargeCase{"png8", 2500, 1700, LargeCase::kPng8}, LargeCase{"png16", 1900, 1300, LargeCase::kPng16},
                      LargeCase{"png8_adam7", 1203, 2011, LargeCase::kPng8Adam7},
                      LargeCase{"bmp24_bottom_up", 2311, 1500, LargeCase::kBmp24Up},
                      LargeCase{"bmp24_top_down", 1500, 2311, LargeCase::kBmp24Down},
                      LargeCase{"bmp1", 4099, 3001, LargeCase::kBmp1}, LargeCase{"jpeg", 2600, 1950, LargeCase::kJpeg}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A progressive file whose coefficients do not fit is decoded from its low
// frequencies at 1/2, 1/4 or 1/8 of its size: close to the whole picture
// reduced as much (it is the same picture, the fine detail left out).
TEST(Jpeg, ProgressiveFromItsLowFrequencies) {
  const std::string bytes = readFile(dataPath("jpeg/good/magick_progressive_444_130x70.jpg"));
  const std::optional<rgba> whole = stbRaster(bytes);
  ASSERT_TRUE(whole.has_value());
  // 130 × 70 at 4:4:4: 17 × 9 blocks a component, 459 in all; at 1/2 each
  // keeps 4 × 4 coefficients and which of the 64 are not 0 (40 bytes), at
  // 1/4 2 × 2 of them (16 bytes), at 1/8 its mean (2 bytes).
  struct Case {
    std::size_t budget;
    int w, h;
  };
  for (const Case k : {Case{459 * 40, 65, 35}, Case{459 * 16, 33, 18}, Case{459 * 2, 17, 9}}) {
    Result<rgba> ours = decodeJpegLogo(bytes, k.budget);
    ASSERT_TRUE(ours.has_value()) << ours.error().msg;
    ASSERT_EQ(ours->w, k.w);
    ASSERT_EQ(ours->h, k.h);
    EXPECT_EQ(ours->fullW, 130);
    EXPECT_EQ(ours->fullH, 70);
    const rgba ref = boxMean(*whole, k.w, k.h);
    long long total = 0;
    int worst = 0;
    for (size_t i = 0; i < ours->pix.size(); ++i) {
      const int d = std::abs(int{ours->pix[i]} - int{ref.pix[i]});
      total += d;
      worst = std::max(worst, d);
    }
    EXPECT_LE(static_cast<double>(total) / (static_cast<double>(ours->pix.size()) * 3 / 4), 6.0) << k.w;
    EXPECT_LE(worst, 64) << k.w;
  }
}

// What is over the limits is refused before the pixels are read: a file
// over 64 MiB from its size (a sparse one here: reading it whole would take
// its 511 MiB), a side over 65535 from the header.
TEST(Logo, OverTheLimitsIsRefusedUnread) {
  test::ScratchFolder dir("quorvan-logo-limits");
  std::string wideBmp = "BM";
  putLe(wideBmp, 54 + 65536 * 4, 4);
  putLe(wideBmp, 0, 4);
  putLe(wideBmp, 54, 4);
  putLe(wideBmp, 40, 4);
  putLe(wideBmp, 65536, 4);
  putLe(wideBmp, 1, 4);
  putLe(wideBmp, 0x180001, 4);  // one plane, 24 bits
  wideBmp += std::string(24, '\0');
  wideBmp += std::string(65536 * 3, '\x7f');
  std::string widePng("\x89PNG\r\n\x1a\n", 8), ihdr;
  putBe32(ihdr, 65536);
  putBe32(ihdr, 1);
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);
  pngChunk(widePng, "IHDR", ihdr);
  struct Case {
    const char* name;
    std::string head;
    std::uintmax_t size;  // sparse beyond the head
    std::string message;
  };
  const Case cases[] = {
      {"sparse.png", std::string("\x89PNG\r\n\x1a\n", 8), std::uintmax_t{511} << 20, kUndecodable},
      {"just_over.jpg", "\xFF\xD8\xFF\xE0", (std::uintmax_t{64} << 20) + 1, kUndecodable},
      {"sparse.bmp", "BM", std::uintmax_t{511} << 20, "không đọc được file logo sparse.bmp"},
      {"wide.png", widePng, 0, kUndecodable},
      {"wide.bmp", wideBmp, 0, "không đọc được file logo wide.bmp"},
  };
  for (const Case& k : cases) {
    const std::string path = (dir / k.name).string();
    {
      std::ofstream out(path, std::ios::binary);
      out << k.head;
    }
    if (k.size) fs::resize_file(path, k.size);
    Result<rgba> img = loadLogo(path);
    ASSERT_FALSE(img.has_value()) << k.name;
    EXPECT_EQ(img.error().msg, k.message) << k.name;
  }
}

// A logo drawn taller than four times what a printer stores is not drawn:
// the part has no raster (the caller says it is too large).
TEST(Logo, LogoDrawnTallerThanFourStoredPartsIsNotDrawn) {
  for (const int tall : {9216, 9217}) {
    rgba logo{1, 16, std::vector<std::uint8_t>(16 * 4, 0)};
    logo.fullW = 576;
    logo.fullH = tall;
    item it;
    it.kind = kLogo;
    const Rendered r = renderItems(576, {it}, &logo, 100, 1);
    EXPECT_EQ(r.ticket.H, tall == 9216 ? 9216 + 16 : 0) << tall;
  }
}

// The layout draws a reduced logo with the proportions of the picture it
// shows, not those of the pixels kept.
TEST(Logo, ReducedLogoKeepsThePicturesProportions) {
  rgba logo{100, 30, std::vector<std::uint8_t>(100 * 30 * 4, 0)};
  logo.fullW = 1000;
  logo.fullH = 333;
  item it;
  it.kind = kLogo;
  const Rendered r = renderItems(576, {it}, &logo, 50, 1);
  ASSERT_EQ(r.logos.size(), 1u);
  EXPECT_EQ(r.logos[0].w, 288);
  EXPECT_EQ(r.logos[0].h, 333 * 288 / 1000);
}

}  // namespace
}  // namespace qv
