// Logo loading: every BMP depth and row order, transparency over white, the
// decoder going by content, and every failure with its message. The files
// come from tests/data/render/make_fixtures.py.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "render/render.h"

namespace qv {
namespace {

// Every fixture path is QUORVAN_TEST_DATA followed by "/render/" and the file name.
std::string data(const std::string& name) { return std::string(QUORVAN_TEST_DATA) + "/render/" + name; }

// The first three bytes of a pixel in stored order: blue, green, red. They are held as ints so
// that gtest prints numbers and not characters, and the defaulted == compares all three.
struct BGR {
  int b, g, r;
  bool operator==(const BGR&) const = default;
};

// Makes gtest show a failing colour as bgr(b,g,r) instead of a dump of the struct's bytes.
void PrintTo(const BGR& c, std::ostream* os) { *os << "bgr(" << c.b << "," << c.g << "," << c.r << ")"; }

// Pixels are row-major with four bytes each. For w = 5, pixel (2, 1) starts at (1 * 5 + 2) * 4 =
// 28. There is no bounds check, so callers keep x < w and y < h.
BGR at(const rgba& img, int x, int y) {
  const std::uint8_t* p = img.pix.data() + (static_cast<size_t>(y) * img.w + x) * 4;
  return {p[0], p[1], p[2]};
}

// The picture of every BMP fixture: colour (x + 2y) mod n of this palette.
const BGR kPalette[] = {{0, 0, 0}, {255, 255, 255}, {40, 30, 200}, {250, 120, 10}};

// colours is how many palette entries the fixture cycles through. The 1-bit files hold only black
// and white, so they use 2.
struct BmpCase {
  const char* file;
  int colours;
};

class BmpDepths : public ::testing::TestWithParam<BmpCase> {};

// Whatever the depth or row order, the result must be 5 × 3 with 4 bytes per pixel, listed top row
// first.
TEST_P(BmpDepths, TopDownRasterOfTheFilesPixels) {
  Result<rgba> img = loadLogo(data(GetParam().file));
  ASSERT_TRUE(img.has_value()) << img.error().msg;
  ASSERT_EQ(img->w, 5);
  ASSERT_EQ(img->h, 3);
  ASSERT_EQ(img->pix.size(), 5u * 3 * 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // With four colours, pixel (4, 1) gives (4 + 2) % 4 = 2, which is bgr(40,30,200). With two
      // colours, 6 % 2 = 0 gives black.
      EXPECT_EQ(at(*img, x, y), kPalette[(x + 2 * y) % GetParam().colours]) << x << "," << y;
      // The fourth byte must be 0 for every pixel, including those of the 32-bit file that carry
      // alpha 0.
      EXPECT_EQ(img->pix[(static_cast<size_t>(y) * 5 + x) * 4 + 3], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Logo, BmpDepths,
                         ::testing::Values(BmpCase{"bmp1_bottomup.bmp", 2}, BmpCase{"bmp1_topdown.bmp", 2},
                                           BmpCase{"bmp4_bottomup.bmp", 4}, BmpCase{"bmp4_topdown.bmp", 4},
                                           BmpCase{"bmp8_bottomup.bmp", 4}, BmpCase{"bmp8_topdown.bmp", 4},
                                           BmpCase{"bmp24_bottomup.bmp", 4}, BmpCase{"bmp24_topdown.bmp", 4},
                                           BmpCase{"bmp32_bottomup.bmp", 4}, BmpCase{"bmp32_topdown.bmp", 4},
                                           // alpha 0 on every other pixel, ignored
                                           BmpCase{"bmp32_v5_alpha.bmp", 4}),
                         [](const auto& tc) {
                           // Test names drop everything from the first dot. For example,
                           // "bmp24_topdown.bmp" becomes "bmp24_topdown".
                           std::string n = tc.param.file;
                           return n.substr(0, n.find('.'));
                         });

TEST(Logo, TransparencyOverWhite) {
  // 16-bit: black at alpha 32768 → (0 + 65535 − 32768) / 256 = 127; red at
  // alpha 0 → white.
  Result<rgba> img = loadLogo(data("alpha16.png"));
  ASSERT_TRUE(img.has_value()) << img.error().msg;
  EXPECT_EQ(at(*img, 0, 0), (BGR{127, 127, 127}));
  EXPECT_EQ(at(*img, 1, 0), (BGR{255, 255, 255}));

  // 8-bit samples widen to 16 bits (× 257). Red at alpha 128: premultiplied
  // red 32896 gives (32896 + 65535 − 32896) / 256 = 255, and the empty
  // channels (65535 − 32896) / 256 = 127: a pink, not a darkened red.
  img = loadLogo(data("alpha8.png"));
  ASSERT_TRUE(img.has_value()) << img.error().msg;
  EXPECT_EQ(at(*img, 0, 0), (BGR{127, 127, 255}));
  EXPECT_EQ(at(*img, 1, 0), (BGR{30, 20, 10}));
  // The output's fourth byte is 0 even where the source pixel was half transparent.
  EXPECT_EQ(img->pix[3], 0);
}

// Every one of the 16 × 8 pixels must be within 4 of bgr(0xCC,0x66,0x33), because JPEG is lossy.
TEST(Logo, DecoderGoesByContent) {
  // A JPEG named .png.
  Result<rgba> img = loadLogo(data("photo_jpeg.png"));
  ASSERT_TRUE(img.has_value()) << img.error().msg;
  EXPECT_EQ(img->w, 16);
  EXPECT_EQ(img->h, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      BGR c = at(*img, x, y);
      EXPECT_NEAR(c.b, 0xCC, 4);
      EXPECT_NEAR(c.g, 0x66, 4);
      EXPECT_NEAR(c.r, 0x33, 4);
    }
}

TEST(Logo, OnePixelImages) {
  // A PNG and a BMP of one pixel must both give the same colour, bgr(30,20,10).
  for (const char* name : {"one.png", "one.bmp"}) {
    Result<rgba> img = loadLogo(data(name));
    ASSERT_TRUE(img.has_value()) << name << ": " << img.error().msg;
    EXPECT_EQ(img->w, 1);
    EXPECT_EQ(img->h, 1);
    EXPECT_EQ(at(*img, 0, 0), (BGR{30, 20, 10})) << name;
  }
}

// loadLogo takes a std::string, and u8string holds char8_t, so the UTF-8 bytes are copied over one
// by one.
std::string utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

TEST(Logo, FileNamesInVietnamese) {
  namespace fs = std::filesystem;
  // A folder with Vietnamese letters and a space, so the whole path, not just the file name, is
  // non-ASCII.
  const fs::path dir = fs::temp_directory_path() / fs::path(u8"quorvan thư mục");
  fs::create_directories(dir);
  for (const char* name : {"one.png", "one.bmp"}) {
    // name + 3 to name + 7 is the four characters ".png" or ".bmp". The copy is therefore named
    // "lô gô đẹp.png" or "lô gô đẹp.bmp".
    const fs::path copy = dir / fs::path(std::u8string(u8"lô gô đẹp") + std::u8string(name + 3, name + 7));
    fs::copy_file(data(name), copy, fs::copy_options::overwrite_existing);
    Result<rgba> img = loadLogo(utf8(copy));
    ASSERT_TRUE(img.has_value()) << name << ": " << img.error().msg;
    EXPECT_EQ(at(*img, 0, 0), (BGR{30, 20, 10})) << name;
  }
  // The folder is removed first, so the next path surely does not exist. Its message names only
  // the file, not the folder.
  fs::remove_all(dir);

  Result<rgba> missing = loadLogo(utf8(dir / fs::path(u8"không có.bmp")));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().msg, "không đọc được file logo không có.bmp");
}

struct FailCase {
  const char* name;
  std::string path;
  std::string msg;
};

// The single message expected whenever the PNG or JPEG decoder gives up.
const std::string kUndecodable = "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)";

class Failures : public ::testing::TestWithParam<FailCase> {};

// The path goes to loadLogo as written, without data(), so the backslash case keeps its raw
// Windows form.
TEST_P(Failures, Message) {
  Result<rgba> img = loadLogo(GetParam().path);
  ASSERT_FALSE(img.has_value());
  EXPECT_EQ(img.error().msg, GetParam().msg);
}

// The cases show the file-reading message "không đọc được" whenever the last path component ends
// in .bmp in any letter case, and "không mở được" otherwise. Both backslash and slash split
// folders, so the message names only the final component.
INSTANTIATE_TEST_SUITE_P(
    Logo, Failures,
    ::testing::Values(
        // The extension decides the path; a missing file tells which one ran.
        FailCase{"missing_png", data("missing.png"), "không mở được file logo missing.png"},
        FailCase{"missing_upper_bmp", data("missing.BMP"), "không đọc được file logo missing.BMP"},
        FailCase{"missing_mixed_png", data("missing.PnG"), "không mở được file logo missing.PnG"},
        FailCase{"missing_no_extension", data("missing"), "không mở được file logo missing"},
        FailCase{"dot_only_in_folder", data("folder.bmp/logo"), "không mở được file logo logo"},
        FailCase{"backslash_folders", "C:\\no\\such\\dir\\a.bmp", "không đọc được file logo a.bmp"},
        FailCase{"bmp_suffix_not_last", data("logo.bmp.png"), "không mở được file logo logo.bmp.png"},
        // Content that does not match the path.
        FailCase{"png_named_bmp", data("png_named.bmp"), "không đọc được file logo png_named.bmp"},
        FailCase{"bmp_named_png", data("bmp_named.png"), kUndecodable},
        FailCase{"text_file", data("notes.txt"), kUndecodable},
        // Damaged and hostile files.
        FailCase{"truncated_png", data("truncated.png"), kUndecodable},
        FailCase{"garbage_png", data("garbage.png"), kUndecodable},
        FailCase{"truncated_jpeg", data("truncated.jpg"), kUndecodable},
        FailCase{"huge_png", data("huge.png"), kUndecodable}, FailCase{"huge_jpeg", data("huge.jpg"), kUndecodable},
        FailCase{"inflating_png", data("bomb.png"), kUndecodable},
        FailCase{"huge_bmp", data("huge.bmp"), "không đọc được file logo huge.bmp"},
        FailCase{"truncated_bmp", data("truncated.bmp"), "không đọc được file logo truncated.bmp"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A BMP whose width is zero gets its own message, distinct from the read failure of the other bad
// BMP files.
TEST(Logo, BmpWithoutWidth) {
  Result<rgba> img = loadLogo(data("zero_width.bmp"));
  ASSERT_FALSE(img.has_value());
  EXPECT_EQ(img.error().msg, "file logo không hợp lệ");
}

}  // namespace
}  // namespace qv
