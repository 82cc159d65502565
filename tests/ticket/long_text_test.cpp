// 100 000 characters in the text fields of the settings (a pasted document,
// a damaged file): every programme refuses with its own message, the
// encoding test print and the preview still come back, nothing is uploaded
// with a part silently missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures.h"
#include "layout/preview.h"
#include "ticket/kind_test.h"
#include "ticket/programmes.h"

namespace qv {
namespace {

using testing_ticket::kNow;

const std::string kLong = [] {
  std::string s;
  while (s.size() < 100000) s += "Số thứ tự ";
  return s;
}();

bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

struct Case {
  const char* name;
  std::function<void(Config&)> set;
  std::string message;  // the upload's message begins with it
};

Config model(Model brand, PrintKind mode) {
  Config c = defaultConfig();
  c.ModelSet = true;
  c.Brand = brand;
  c.Mode = mode;
  c.QueueIP = "192.168.1.50";
  c.Logo.clear();
  // Small text keeps the image kind's rasters (hundreds of metres of paper
  // at 100 000 characters) within reason for the sanitizer builds.
  for (Line& l : c.Lines) l.Pt = 6;
  c.Label.Pt = 6;
  return c;
}

TEST(LongTexts, EveryProgrammeRefusesWithItsMessage) {
  const std::string block = "nội dung quá dài (";
  const std::string head = "phần trên số cao ", foot = "phần dưới số cao ";
  const Case cases[] = {
      {"printer text, top line",
       [](Config& c) {
         c = model(Model::Pelo, PrintKind::Text);
         c.Lines[0].Text = kLong;
       },
       block},
      {"printer text, bottom line",
       [](Config& c) {
         c = model(Model::Pelo, PrintKind::Text);
         c.Lines[2].Text = kLong;
       },
       block},
      {"printer text, label",
       [](Config& c) {
         c = model(Model::Pelo, PrintKind::Text);
         c.Label.Text = kLong;
       },
       block},
      {"printer text, QR",
       [](Config& c) {
         c = model(Model::Pelo, PrintKind::Text);
         c.QR = kLong;
       },
       block},
      {"printer text, start",
       [](Config& c) {
         c = model(Model::Pelo, PrintKind::Text);
         c.Start = std::string(100000, '7');
       },
       block},
      {"image, top line",
       [](Config& c) {
         c = model(Model::Pelo, PrintKind::Image);
         c.Lines[0].Text = kLong;
       },
       head},
      {"image, bottom line",
       [](Config& c) {
         c = model(Model::Pelo, PrintKind::Image);
         c.Lines[2].Text = kLong;
       },
       foot},
      {"image, label",
       [](Config& c) {
         c = model(Model::Pelo, PrintKind::Image);
         c.Label.Text = kLong;
       },
       head},
      {"image, start",
       [](Config& c) {
         c = model(Model::Pelo, PrintKind::Image);
         c.Start = std::string(100000, '7');
       },
       block},
      {"Model Sira, its text",
       [](Config& c) {
         c = model(Model::Sira, PrintKind::Text);
         c.Text2 = kLong;
       },
       "văn bản cho máy in hãng 2 dài "},
      {"Model Sira, start",
       [](Config& c) {
         c = model(Model::Sira, PrintKind::Text);
         c.Start = std::string(100000, '7');
       },
       "số bắt đầu phải từ 0 đến 65535"},
      {"Model Sira, address",
       [](Config& c) {
         c = model(Model::Sira, PrintKind::Text);
         c.QueueIP = kLong;
       },
       "địa chỉ IP (hãng 2) không hợp lệ: "},
      {"Model Tuvo, top line",
       [](Config& c) {
         c = model(Model::Tuvo, PrintKind::Image);
         c.Lines[1].Text = kLong;
       },
       head},
      {"Model Tuvo, start",
       [](Config& c) {
         c = model(Model::Tuvo, PrintKind::Image);
         c.Start = std::string(100000, '7');
       },
       "số bắt đầu tối đa 65535"},
  };
  for (const Case& k : cases) {
    Config c;
    k.set(c);
    for (bool test : {false, true}) {
      const auto steps = buildUpload(c, kNow, test);
      // The one-ticket test of Model Sira and Model Tuvo stores nothing and
      // prints the text as it is; only their upload checks it.
      if (test && c.Brand != Model::Pelo && !startsWith(k.message, "phần")) continue;
      ASSERT_FALSE(steps.has_value()) << k.name << (test ? " (test ticket)" : "");
      EXPECT_TRUE(startsWith(steps.error().msg, k.message)) << k.name << ": " << steps.error().msg.substr(0, 200);
    }
    EXPECT_FALSE(buildKindTest(c, kNow).empty()) << k.name;
    const Preview p = renderPreview(c, kNow);
    EXPECT_EQ(p.ticket.W, c.Paper) << k.name;
    EXPECT_EQ(p.ticket.Pix.size(), static_cast<size_t>(p.ticket.W) * p.ticket.H * 4) << k.name;
  }
}

// A part too large to be drawn at all (a thousand empty lines at 200 pt,
// over a gigabyte of raster) is refused, not uploaded without it; the
// preview says so too.
TEST(LongTexts, PartTooLargeToDrawIsRefusedNotLeftOut) {
  const struct {
    int row;
    const char* message;
  } cases[] = {
      {0, "phần trên số quá lớn, không vẽ được – hãy bớt dòng hoặc thu nhỏ logo"},
      {2, "phần dưới số quá lớn, không vẽ được – hãy bớt dòng hoặc thu nhỏ mã QR"},
  };
  for (const auto& k : cases) {
    Config c = model(Model::Pelo, PrintKind::Image);
    c.Lines[k.row].Text = "A" + std::string(1000, '\n') + "B";
    c.Lines[k.row].Pt = 200;
    const auto steps = buildUpload(c, kNow, false);
    ASSERT_FALSE(steps.has_value()) << k.row;
    EXPECT_EQ(steps.error().msg, k.message);
    EXPECT_EQ(renderPreview(c, kNow).message, k.message);
  }
}

}  // namespace
}  // namespace qv
