// The slips on disk: numbered on from what is already in the folder, by the
// loop and the spool's thread at once, and written in the order posted.
#include "output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "render/png.h"
#include "scratch_folder.h"
#include "settings/fileio.h"
#include "spool.h"

namespace qv::printer {
namespace {

namespace fs = std::filesystem;

class Folder : public test::ScratchFolder {
 public:
  Folder() : ScratchFolder("quorvan-printer-out") {}
};

PackedSlip packedCopy(const Slip& s) {
  Slip copy = s;
  return pack(std::move(copy));
}

// A slip of w × h dots with the dot (x, x % h) black in every column x.
Slip diagonal(int w, int h, std::string source = "FEED") {
  Slip s;
  s.paper.W = w;
  s.paper.H = h;
  s.paper.Bits.assign(static_cast<size_t>(w) * h, 0);
  for (int x = 0; x < w; ++x) s.paper.Bits[static_cast<size_t>(x % h) * w + x] = 1;
  s.entries = {"text left 1x1 | A"};
  s.source = std::move(source);
  return s;
}

TEST(SlipWriter, NumbersOnFromTheHighestSlipInTheFolder) {
  Folder dir;
  for (const char* name :
       {"phieu-0007.txt", "phieu-0003.png", "phieu-99999999999.png", "other-0050.png", "phieu-x.png"})
    std::ofstream(dir / name) << "x";
  SlipWriter w(dir.path().string());
  Slip s;
  s.paper.W = 16;
  s.paper.H = 2;
  s.paper.Bits.assign(32, 0);
  s.paper.Bits[17] = 1;
  s.entries = {"text left 1x1 | A"};
  s.source = "FEED";
  s.number = "001";
  auto png = w.write(packedCopy(s));
  ASSERT_TRUE(png.has_value()) << png.error().msg;
  EXPECT_EQ(fs::path(*png).filename(), "phieu-0008.png");
  Mono back;
  ASSERT_TRUE(readMonoPng(*png, back));
  EXPECT_EQ(back.Bits, s.paper.Bits);
  const auto txt = files::readAll((dir / "phieu-0008.txt").string());
  ASSERT_TRUE(txt.has_value());
  EXPECT_EQ(txt->rfind("slip phieu-0008.png\nprinted ", 0), 0u) << *txt;
  EXPECT_NE(txt->find("cut by FEED\nnumber 001\npaper 16x2 dots\n\ntext left 1x1 | A\n"), std::string::npos);
  EXPECT_EQ(fs::path(*w.write(packedCopy(s))).filename(), "phieu-0009.png");
}

// Packed and written, a slip reads back dot for dot, whatever its width.
TEST(SlipWriter, PackedSlipReadsBackDotForDot) {
  Folder dir;
  SlipWriter w(dir.path().string());
  const std::pair<int, int> sizes[] = {{1, 1}, {7, 3}, {9, 9}, {384, 5}, {576, 40}};
  for (const auto& [width, height] : sizes) {
    const Slip s = diagonal(width, height);
    auto png = w.write(packedCopy(s));
    ASSERT_TRUE(png.has_value()) << png.error().msg;
    Mono back;
    ASSERT_TRUE(readMonoPng(*png, back));
    EXPECT_EQ(back.W, width);
    EXPECT_EQ(back.H, height);
    EXPECT_EQ(back.Bits, s.paper.Bits) << width << "x" << height;
  }
}

// The loop (FEED) and the spool's thread write at once: every slip gets a
// number of its own, with both of its files.
TEST(SlipWriter, WritersAtOnceTakeNumbersOfTheirOwn) {
  Folder dir;
  SlipWriter w(dir.path().string());
  constexpr int kEach = 40;
  auto writeSome = [&w] {
    for (int i = 0; i < kEach; ++i) ASSERT_TRUE(w.write(pack(diagonal(64, 8))).has_value());
  };
  std::thread other(writeSome);
  writeSome();
  other.join();
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  std::set<std::string> want;
  for (int n = 1; n <= 2 * kEach; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "phieu-%04d", n);
    want.insert(std::string(name) + ".png");
    want.insert(std::string(name) + ".txt");
  }
  EXPECT_EQ(names, want);
}

TEST(Spool, WritesInTheOrderPostedAndGivesEachBackToItsOwner) {
  Folder dir;
  SlipWriter w(dir.path().string());
  std::vector<Spool::Written> written;
  {
    Spool spool(w);
    for (int owner = 1; owner <= 5; ++owner)
      spool.post(owner, pack(diagonal(576, 100 * owner)), "slip of " + std::to_string(owner));
    for (int tries = 0; written.size() < 5 && tries < 1000; ++tries) {
      spool.waitWritten(50);
      for (auto& d : spool.takeWritten()) written.push_back(std::move(d));
    }
    EXPECT_EQ(spool.waiting(), 0u);
  }
  ASSERT_EQ(written.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(written[i].owner, i + 1);
    EXPECT_EQ(written[i].what, "slip of " + std::to_string(i + 1));
    ASSERT_TRUE(written[i].path.has_value());
    Mono back;
    ASSERT_TRUE(readMonoPng(*written[i].path, back));
    EXPECT_EQ(back.H, 100 * (i + 1)) << "slip " << i + 1 << " is phieu-000" << i + 1;
  }
}

// A spool that goes writes what is still waiting first; a slip that cannot
// be written comes back as an error, with no file left.
TEST(Spool, WritesEverythingBeforeItGoesAndReportsWhatFailed) {
  Folder dir;
  const fs::path slips = dir / "slips";
  SlipWriter w(slips.string());
  {
    Spool spool(w);
    for (int owner = 1; owner <= 3; ++owner) spool.post(owner, pack(diagonal(576, 2000)), "");
  }
  for (const char* name : {"phieu-0001.png", "phieu-0002.txt", "phieu-0003.png", "phieu-0003.txt"})
    EXPECT_TRUE(fs::exists(slips / name)) << name;

  fs::remove_all(slips);
  std::ofstream(slips) << "a file where the folder was";
  Spool spool(w);
  spool.post(7, pack(diagonal(8, 8)), "lost");
  std::vector<Spool::Written> done;
  for (int tries = 0; done.empty() && tries < 1000; ++tries) {
    spool.waitWritten(50);
    done = spool.takeWritten();
  }
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].owner, 7);
  ASSERT_FALSE(done[0].path.has_value());
  EXPECT_NE(done[0].path.error().msg.find("phieu-0004.png"), std::string::npos) << done[0].path.error().msg;
}

}  // namespace
}  // namespace qv::printer
