// An independent reader decodes what the encoder draws: zbarimg on PNG
// pictures of symbols of every version, text and binary payloads alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/hex.h"
#include "qr/qr.h"
#include "reference.h"
#include "render/png.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// std::system returns 0 only when the shell's command -v finds zbarimg on the path.
bool haveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// The symbol with a 4-module quiet zone, scale pixels per module.
bool writeSymbol(const QR& q, const std::string& path, int scale) {
  // Four light modules on each side: version 1 at scale 3 gives (21 + 8) × 3 = 87 pixels.
  const int side = (q.Size() + 8) * scale;
  std::vector<unsigned char> gray(static_cast<size_t>(side) * side, 255);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Pixels in the quiet zone map to a module outside 0..Size-1 and keep the white fill.
      const int mx = x / scale - 4, my = y / scale - 4;
      if (mx >= 0 && my >= 0 && mx < q.Size() && my < q.Size() && q.Get(mx, my)) gray[y * side + x] = 0;
    }
  return writeGrayPng(path, side, side, gray.data());
}

// The bytes zbarimg reads from the picture, or nothing.
std::optional<std::string> zbarRead(const std::string& path) {
  // The path is single-quoted for the shell; --raw drops the symbology prefix and -Sbinary asks
  // for the bytes without charset conversion, so binary payloads compare byte for byte.
  const std::string cmd = "zbarimg --raw -q -Sbinary '" + path + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A nonzero exit, such as no symbol found, counts as no result even when some output was read.
  if (pclose(p) != 0) return std::nullopt;
  return out;
}

std::string payload(size_t n, int kind, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s;
  static const char* kWords[] = {"Số ", "thứ ", "tự ", "QUẦY ", "Đà Nẵng ", "0001 ", "https://x.vn/?q=1 "};
  while (s.size() < n) {
    if (kind == 0) {
      s += static_cast<char>(gen() & 0xFF);  // any byte: NUL, 0xFF, broken UTF-8
    } else {
      s += kWords[gen() % 7];
    }
  }
  // Cutting to n bytes can split a multi-byte UTF-8 word, so text payloads may also end in a
  // broken sequence.
  s.resize(n);
  return s;
}

class Zbar : public testing::Test {
 protected:
  void SetUp() override {
    // When SetUp skips, dir_ stays empty and TearDown removes nothing.
    if (!haveZbar()) GTEST_SKIP() << "zbarimg is not installed (Debian zbar-tools)";
    // The process id keeps concurrent test runs from sharing one directory.
    dir_ = fs::temp_directory_path() / ("quorvan-qr-zbar-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(Zbar, DecodesEveryVersionAndBoundary) {
  std::vector<size_t> lengths = {0, 1, 2, 13, 15, 100, 180, 181, 500, 1000, 2000};
  // Each version's capacity is the longest payload that still fits that version.
  for (int v = 1; v <= 40; ++v) lengths.push_back(ref::kCapacity[v]);
  int index = 0;
  for (size_t n : lengths) {
    const std::string data = payload(n, index % 2, static_cast<unsigned>(n * 31 + index));
    SCOPED_TRACE(std::to_string(n) + " bytes, " + (index % 2 ? "text" : "binary"));
    ++index;
    auto q = EncodeQR(data);
    ASSERT_TRUE(q.has_value());
    // index has already been incremented, so files are numbered from q1.png.
    const std::string path = (dir_ / ("q" + std::to_string(index) + ".png")).string();
    ASSERT_TRUE(writeSymbol(*q, path, 3));
    const auto read = zbarRead(path);
    ASSERT_TRUE(read.has_value()) << "zbarimg found no symbol in " << path;
    EXPECT_EQ(toHex(*read), toHex(data));
  }
}

}  // namespace
}  // namespace qv
