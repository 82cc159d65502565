// Whole programmes compared byte for byte with the fixtures in
// tests/data/ticket/<name>.steps (one step a line: wait in ms, space, hex).
// After a deliberate change, rewrite them with
//   QUORVAN_UPDATE_GOLDEN=1 build/<dir>/tests/ticket/test_ticket --gtest_filter='*Golden*'
// and read the diff before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "fixtures.h"
#include "ticket/programmes.h"

namespace qv {
namespace {

using testing_ticket::kNow;
using testing_ticket::stepsText;
using testing_ticket::textConfig;

struct GoldenCase {
  const char* name;
  std::function<Config()> settings;
  enum { Upload, Test, KindTest } job;
  friend void PrintTo(const GoldenCase& g, std::ostream* os) { *os << g.name; }
};

// A clinic's ticket on 58 mm paper: own lines, a QR code, the number four
// times enlarged with GS !, a pull-back with ESC e, the date only.
Config clinic58() {
  Config c = textConfig(Encoding::Cp1258);
  c.Paper = 384;
  c.Lines[0].Text = "PHÒNG KHÁM ĐA KHOA AN BÌNH";
  c.Lines[0].Pt = 14;
  c.Lines[1].Text = "Khám bệnh – Tầng 1";
  c.Lines[1].Align = 0;
  c.Lines[2].Text = "Quý khách vui lòng ngồi chờ gọi số";
  c.Lines[3].Text = "";
  c.Label.Text = "SỐ CỦA BẠN";
  c.Start = "A-015";
  c.NumMethod = NumberSize::Factors;
  c.NumW = 4;
  c.NumH = 4;
  c.BackMM = 4;
  c.BackCmd = PullBack::EscE;
  c.DateMode = DateShown::Date;
  c.SepLen = 48;
  c.QR = " https://anbinh.vn/q ";
  return c;
}

// A Model Sira counter at a bank branch.
Config siraBank() {
  Config c = textConfig(Encoding::Cp1258);
  c.Brand = Model::Sira;
  c.Text2 = "NGÂN HÀNG ABC\nCHI NHÁNH 1";
  c.Start = "0100";
  c.Copies = 2;
  c.QueueIP = "192.168.1.50";
  return c;
}

const GoldenCase kGolden[] = {
    {"pelo_text_cp1258", [] { return textConfig(Encoding::Cp1258); }, GoldenCase::Upload},
    {"pelo_text_utf8", [] { return textConfig(Encoding::Utf8); }, GoldenCase::Upload},
    {"pelo_text_plain", [] { return textConfig(Encoding::Plain); }, GoldenCase::Upload},
    {"pelo_clinic58", clinic58, GoldenCase::Upload},
    {"pelo_clinic58_test", clinic58, GoldenCase::Test},
    {"sira_bank", siraBank, GoldenCase::Upload},
    {"sira_bank_test", siraBank, GoldenCase::Test},
    {"kind_test_cp1258", [] { return textConfig(Encoding::Cp1258); }, GoldenCase::KindTest},
};

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesFixture) {
  const GoldenCase& g = GetParam();
  Steps steps;
  if (g.job == GoldenCase::KindTest) {
    steps = buildKindTest(g.settings(), kNow);
  } else {
    Result<Steps> built = buildUpload(g.settings(), kNow, g.job == GoldenCase::Test);
    ASSERT_TRUE(built) << built.error().msg;
    steps = *built;
  }
  const std::string path = std::string(QUORVAN_TEST_DATA) + "/ticket/" + g.name + ".steps";
  const std::string got = stepsText(steps);
  if (std::getenv("QUORVAN_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << got;
    GTEST_SKIP() << "rewrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing fixture " << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str());
}

INSTANTIATE_TEST_SUITE_P(Programmes, Golden, testing::ValuesIn(kGolden),
                         [](const testing::TestParamInfo<GoldenCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qv
