// Rendering and logo loading on input that once did damage: glyphs reaching
// past the raster's edges, JPEG files whose Huffman tables claim more codes
// than a table holds, a FIFO or a device named as the logo.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data_files.h"
#include "render/raster.h"
#include "render/render.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv {
namespace {

// The pixels of "Wj" drawn with its cell's top-left corner at (x, y) into a
// W × H raster.
std::vector<std::uint8_t> drawn(int W, int H, int x, int y) {
  auto b = platformBackend();
  const int f = b->createFont(FontSpec{"Arial", 40, 0, false, true});
  EXPECT_GE(f, 0);
  b->selectFont(f);
  EXPECT_TRUE(b->createRaster(W, H));
  b->fill(rect{0, 0, W, H}, false);
  b->drawText(x, y, "Wj");
  return b->pixels();
}

// Text that starts above and left of the raster is cut, not shifted or
// smeared: what remains is the same as the matching part of the text drawn
// wholly inside a larger raster. (Italic glyphs reach left of their cell,
// so this drew from before the raster's first pixel.)
TEST(HostileRender, TextCutAtTheRasterEdgesIsTheSameTextCut) {
  const int dx = 15, dy = 12;                   // how far the text is pushed out
  const int W = 50, H = 30, BW = 120, BH = 90;  // cut raster, whole raster
  const auto cut = drawn(W, H, -dx, -dy);
  const auto whole = drawn(BW, BH, 20, 20);
  long inked = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int k = 0; k < 3; ++k) {
        const std::uint8_t a = cut[(static_cast<size_t>(y) * W + x) * 4 + k];
        const std::uint8_t b = whole[(static_cast<size_t>(y + 20 + dy) * BW + x + 20 + dx) * 4 + k];
        ASSERT_EQ(a, b) << "at " << x << "," << y;
        inked += 255 - a;
      }
  EXPECT_GT(inked, 0) << "part of the text must remain inside";
}

using test::readFile;

// A JPEG whose Huffman table counts 16 × 32 = 512 codes, placed where the
// decoder meets it: before the frame header, in the first table after it,
// and after the scan.
TEST(HostileLogo, JpegHuffmanTableOverItsRoomIsRefused) {
  const std::string photo = readFile(QUORVAN_TEST_DATA "/render/photo_jpeg.png");
  ASSERT_GT(photo.size(), 0x110u);
  ASSERT_EQ(photo.substr(0xB1, 2), "\xFF\xC4");  // the first table
  const std::string badTable = std::string("\xFF\xC4\x00\x13\x00", 5) + std::string(16, '\x20');

  std::string beforeFrame = photo;
  beforeFrame.insert(2, badTable);
  std::string firstTable = photo;
  firstTable.replace(0xB1 + 5, 16, std::string(16, '\x20'));
  std::string afterScan = photo;
  afterScan.insert(afterScan.size() - 2, badTable);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"before the frame header", beforeFrame}, {"first table", firstTable}, {"after the scan", afterScan}};

  ASSERT_TRUE(loadLogo(QUORVAN_TEST_DATA "/render/photo_jpeg.png").has_value()) << "the unaltered file loads";
  const std::string path = (std::filesystem::temp_directory_path() / "quorvan-hostile-logo.jpg").string();
  for (const auto& k : cases) {
    {
      std::ofstream out(path, std::ios::binary);
      out << k.bytes;
    }
    const Result<rgba> logo = loadLogo(path);
    ASSERT_FALSE(logo.has_value()) << k.name;
    EXPECT_EQ(logo.error().msg, "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)") << k.name;
  }
  std::filesystem::remove(path);
}

#ifndef _WIN32
// A FIFO named as the logo would keep a blocking open waiting for a writer
// forever, and a device would be read without end: neither is read, on
// either path, and the loader's message names the file.
TEST(HostileLogo, FifoAndDeviceAreNotRead) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/quorvan-logo-fifo-" +
                          std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir + "/logo.png").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir + "/logo.bmp").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string msg;
  };
  for (const Case& k : {Case{dir + "/logo.png", "không mở được file logo logo.png"},
                        Case{dir + "/logo.bmp", "không đọc được file logo logo.bmp"},
                        Case{"/dev/zero", "không mở được file logo zero"},
                        Case{"/dev/urandom", "không mở được file logo urandom"}}) {
    const Result<rgba> r = loadLogo(k.path);
    ASSERT_FALSE(r) << k.path;
    EXPECT_EQ(r.error().msg, k.msg);
  }
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace qv
