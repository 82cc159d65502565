// The printer's font on the slip: Vietnamese capitals with two marks stacked
// above them (Ắ Ố …) are drawn whole inside their cell at every size, read
// back from the slip's PNG file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font.h"
#include "helpers.h"
#include "output.h"
#include "render/png.h"
#include "render/raster.h"
#include "scratch_folder.h"
#include "text/vn.h"

namespace qv::printer {
namespace {

using testing::hx;
using testing::send;

// Rows y..end-1 of a cell in which some dot is black.
struct Run {
  int y = 0, end = 0;
};

// The runs of rows with ink in columns x0..x0+w-1 of the top h rows.
std::vector<Run> inkRuns(const Mono& m, int x0, int w, int h) {
  std::vector<Run> runs;
  for (int y = 0; y < h; ++y) {
    bool ink = false;
    for (int x = x0; x < x0 + w && !ink; ++x) ink = m.Black(x, y);
    if (!ink) continue;
    if (!runs.empty() && runs.back().end == y)
      ++runs.back().end;
    else
      runs.push_back(Run{y, y + 1});
  }
  return runs;
}

// A letter in its cell: how far its marks reach above its body (the
// tallest run of rows), and the body.
struct Letter {
  int marks = 0;  // rows from the first ink down to the body
  Run body;
};

Letter letterOf(const Mono& m, int x0, int w, int h) {
  const std::vector<Run> runs = inkRuns(m, x0, w, h);
  Letter l;
  if (runs.empty()) return l;
  for (const Run& r : runs)
    if (r.end - r.y > l.body.end - l.body.y) l.body = r;
  l.marks = l.body.y - runs.front().y;
  return l;
}

struct Stack {
  const char* stacked;  // two marks above the capital
  const char* single;   // the same capital with the lower mark alone
};

const Stack kStacks[] = {{"Ắ", "Ă"}, {"Ằ", "Ă"}, {"Ẳ", "Ă"}, {"Ẵ", "Ă"},
                         {"Ố", "Ô"}, {"Ồ", "Ô"}, {"Ổ", "Ô"}, {"Ỗ", "Ô"}};

struct Size {
  int n;  // width and height factor
  bool bold;
};

const Size kSizes[] = {{1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {3, true}};

// One line "stacked single" in code page 1258 at a size, printed, written as
// the printer writes its slips and read back from the PNG.
Mono printed(const Stack& s, const Size& z, const std::filesystem::path& dir) {
  Printer p;
  const char mode = z.bold ? '\x48' : '\x40';
  const char size = static_cast<char>((z.n - 1) * 0x11);
  send(p, hx("1F 1B 6C 02 00 00 1F 1B 05 15 00 00") + "\x1B!" + mode + "\x1D!" + size +
              encodeVN(std::string(s.stacked) + " " + s.single, 0) + hx("0A 1D 56 00"));
  auto slips = p.takeSlips();
  Mono back;
  if (slips.size() != 1) return back;
  SlipWriter w(dir.string());
  const auto png = w.write(pack(std::move(slips[0])));
  EXPECT_TRUE(png.has_value());
  EXPECT_TRUE(png && readMonoPng(*png, back));
  return back;
}

// The face's own drawing of a letter at a size, in a raster with a cell's
// height of room above the cell, so that nothing of it is cut off.
Mono faceDrawing(const std::string& letter, const Size& z) {
  const int w = kCellW * z.n, h = kCellH * z.n;
  Mono m{w, 2 * h, std::vector<std::uint8_t>(static_cast<size_t>(w) * 2 * h)};
  auto backend = platformBackend();
  if (!backend || !backend->createRaster(w, 2 * h)) return m;
  backend->fill(rect{0, 0, w, 2 * h}, false);
  backend->selectFont(backend->createFont(FontSpec{builtinFace(), h, w, z.bold, false}));
  backend->drawText(0, h, letter);
  const std::vector<std::uint8_t> pix = backend->pixels();
  for (size_t i = 0; i < m.Bits.size() && 4 * i < pix.size(); ++i) m.Bits[i] = pix[4 * i] < 128;
  return m;
}

TEST(Font, StackedMarksAreDrawnWholeInsideTheCell) {
  const qv::test::ScratchFolder dir("qv-printer-font");
  for (const Size& z : kSizes) {
    const int w = kCellW * z.n, h = kCellH * z.n;
    for (const Stack& s : kStacks) {
      const Mono m = printed(s, z, dir.path());
      const std::string at =
          std::string(s.stacked) + " at " + std::to_string(z.n) + "x" + std::to_string(z.n) + (z.bold ? " bold" : "");
      ASSERT_GE(m.H, h) << at;
      const Letter stacked = letterOf(m, 0, w, h), single = letterOf(m, 2 * w, w, h);
      const Letter face = letterOf(faceDrawing(s.stacked, z), 0, w, 2 * h);
      // Both marks, the upper one above the lower one, stand above the body
      // as tall as the face draws them: none is cut off at the cell's top.
      EXPECT_GE(stacked.marks, face.marks) << at;
      EXPECT_GE(stacked.marks, single.marks) << at;
      // On the same baseline, the capital at most a little shorter to make
      // room.
      EXPECT_EQ(stacked.body.end, single.body.end) << at;
      EXPECT_GE(4 * (stacked.body.end - stacked.body.y), 3 * (single.body.end - single.body.y)) << at;
    }
  }
}

// A letter that fits its cell is drawn the same beside one that is fitted.
TEST(Font, LettersThatFitAreUntouched) {
  const qv::test::ScratchFolder dir("qv-printer-font");
  for (const Size& z : kSizes) {
    const Mono plain = printed(Stack{"Ă", "A"}, z, dir.path());
    const Mono next = printed(Stack{"Ắ", "A"}, z, dir.path());
    const int w = kCellW * z.n, h = kCellH * z.n;
    ASSERT_EQ(plain.H, next.H);
    EXPECT_EQ(testing::dots(plain, 2 * w, 0, w, h), testing::dots(next, 2 * w, 0, w, h)) << z.n;
  }
}

}  // namespace
}  // namespace qv::printer
