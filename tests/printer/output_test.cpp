// The slips on disk: numbered on from what is already in the folder.
#include "output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "render/png.h"
#include "settings/fileio.h"

namespace qv::printer {
namespace {

TEST(SlipWriter, NumbersOnFromTheHighestSlipInTheFolder) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qv-printer-out-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const char* name :
       {"phieu-0007.txt", "phieu-0003.png", "phieu-99999999999.png", "other-0050.png", "phieu-x.png"})
    std::ofstream(dir / name) << "x";
  SlipWriter w(dir.string());
  Slip s;
  s.paper.W = 16;
  s.paper.H = 2;
  s.paper.Bits.assign(32, 0);
  s.paper.Bits[17] = 1;
  s.entries = {"text left 1x1 | A"};
  s.source = "FEED";
  s.number = "001";
  auto png = w.write(s);
  ASSERT_TRUE(png.has_value()) << png.error().msg;
  EXPECT_EQ(std::filesystem::path(*png).filename(), "phieu-0008.png");
  Mono back;
  ASSERT_TRUE(readMonoPng(*png, back));
  EXPECT_EQ(back.Bits, s.paper.Bits);
  const auto txt = files::readAll((dir / "phieu-0008.txt").string());
  ASSERT_TRUE(txt.has_value());
  EXPECT_NE(txt->find("slip phieu-0008.png\n"), std::string::npos);
  EXPECT_NE(txt->find("cut by FEED\nnumber 001\npaper 16x2 dots\n\ntext left 1x1 | A\n"), std::string::npos);
  EXPECT_EQ(std::filesystem::path(*w.write(s)).filename(), "phieu-0009.png");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::printer
