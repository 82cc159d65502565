// The image kind of Model Pelo: the FS q definition, the parts around the
// number, the numbering of the stored images and the whole step lists.
// Rasters whose dots matter are made by hand, or come from a solid black
// logo and a QR code, which every text backend draws alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "layout/blocks.h"
#include "ticket/image_body.h"
#include "ticket/programmes.h"
#include "ticket/text_body.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using testing_ticket::hx;
using testing_ticket::kNow;

Mono blank(int W, int H) { return Mono{W, H, std::vector<std::uint8_t>(static_cast<size_t>(W) * H, 0)}; }

Mono withDots(int W, int H, std::initializer_list<std::pair<int, int>> dots) {
  Mono m = blank(W, H);
  for (auto [x, y] : dots) m.Bits[static_cast<size_t>(y) * W + x] = 1;
  return m;
}

// Reads an FS q definition back: every image as a (8x) × (8y) raster.
std::vector<Mono> readDefinition(const Bytes& d) {
  std::vector<Mono> out;
  EXPECT_EQ(d.substr(0, 2), "\x1C\x71");
  const auto u8 = [&](size_t i) { return static_cast<unsigned char>(d.at(i)); };
  const int n = u8(2);
  size_t at = 3;
  for (int k = 0; k < n; ++k) {
    const int x = u8(at) | u8(at + 1) << 8, y = u8(at + 2) | u8(at + 3) << 8;
    at += 4;
    Mono m = blank(8 * x, 8 * y);
    for (int c = 0; c < 8 * x; ++c)
      for (int j = 0; j < y; ++j, ++at)
        for (int b = 0; b < 8; ++b)
          if (u8(at) & (0x80 >> b)) m.Bits[static_cast<size_t>(8 * j + b) * m.W + c] = 1;
    out.push_back(std::move(m));
  }
  EXPECT_EQ(at, d.size());
  return out;
}

// ---- nvDefine ---------------------------------------------------------------

struct DefineCase {
  const char* name;
  Mono image;
  std::string head;  // hex of the first bytes
  size_t length;
  size_t byte;  // a data byte (index in the definition) and its value
  int value;
};

class Define : public ::testing::TestWithParam<DefineCase> {};

TEST_P(Define, Layout) {
  const DefineCase& c = GetParam();
  const Bytes d = nvDefine(std::vector<Mono>{c.image});
  EXPECT_EQ(d.size(), c.length);
  EXPECT_EQ(toHex(d.substr(0, c.head.size() / 2)), c.head);
  EXPECT_EQ(static_cast<unsigned char>(d.at(c.byte)), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Image, Define,
    ::testing::Values(
        // 576 × 100: x 72, y 13, 7488 data bytes.
        DefineCase{"paper80", withDots(576, 100, {{575, 99}}), "1c710148000d00", 3 + 4 + 7488,
                   // Column 575, band 12 (the last byte): row 99 is bit 3 of that band.
                   3 + 4 + 7487, 0x10},
        // Height 1: one band whose lower seven rows are white.
        DefineCase{"one_row", withDots(8, 1, {{0, 0}, {7, 0}}), "1c7101010001008000000000000080", 3 + 4 + 8, 14, 0x80},
        // 383 wide is sent 376 wide: the last seven columns are left out.
        DefineCase{"width383", withDots(383, 8, {{382, 0}, {375, 7}}), "1c71012f000100", 3 + 4 + 376, 3 + 4 + 375,
                   0x01},
        // (0, 0) is bit 80 of the first data byte; (0, 9) bit 40 of the second.
        DefineCase{"bit_00", withDots(8, 16, {{0, 0}}), "1c7101010002008000", 3 + 4 + 16, 7, 0x80},
        DefineCase{"bit_09", withDots(8, 16, {{0, 9}}), "1c7101010002000040", 3 + 4 + 16, 8, 0x40}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Image, DefinitionReadsBackDotForDot) {
  // Two images of different sizes, with a pattern that puts dots in every
  // bit position; the second one's height is not a multiple of 8.
  Mono a = blank(24, 16), b = blank(40, 13);
  for (Mono* m : {&a, &b})
    for (int y = 0; y < m->H; ++y)
      for (int x = 0; x < m->W; ++x) m->Bits[static_cast<size_t>(y) * m->W + x] = (x * 7 + y * 3) % 5 < 2;
  const Bytes d = nvDefine(std::vector<Mono>{a, b});
  EXPECT_EQ(d[2], 2);
  const std::vector<Mono> back = readDefinition(d);
  ASSERT_EQ(back.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const Mono& want = k == 0 ? a : b;
    ASSERT_EQ(back[k].W, want.W);
    ASSERT_EQ(back[k].H, (want.H + 7) / 8 * 8);
    for (int y = 0; y < back[k].H; ++y)
      for (int x = 0; x < want.W; ++x) ASSERT_EQ(back[k].Black(x, y), want.Black(x, y)) << k << ": " << x << "," << y;
  }
}

// ---- imageParts ---------------------------------------------------------------

struct PartsCase {
  const char* name;
  int head, foot;
  std::string before, after;
};

class Parts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(Parts, AroundTheNumber) {
  const PartsCase& p = GetParam();
  Config c = testing_ticket::textConfig();
  c.NumMethod = NumberSize::Factors;
  c.NumW = 4;
  c.NumH = 4;
  c.BackMM = 6;
  c.BackCmd = PullBack::EscK;
  const ImageParts parts = imageParts(c, p.head, p.foot);
  EXPECT_EQ(toHex(parts.before), p.before);
  EXPECT_EQ(toHex(parts.after), p.after);
}

INSTANTIATE_TEST_SUITE_P(Image, Parts,
                         ::testing::Values(PartsCase{"both", 1, 2, hx({"1c700130 1b3302 1b4b30 1b6131 1b2148 1d2133"}),
                                                     hx({"1b3302 0a 1b6131 1b2140 1c700230 1b32 1b6130"})},
                                           PartsCase{"foot_only", 0, 1, hx({"1b3302 1b4b30 1b6131 1b2148 1d2133"}),
                                                     hx({"1b3302 0a 1b6131 1b2140 1c700130 1b32 1b6130"})},
                                           PartsCase{"head_only", 1, 0,
                                                     hx({"1c700130 1b3302 1b4b30 1b6131 1b2148 1d2133"}),
                                                     hx({"1b3302 0a 1b6131 1b2140 1b32 1b6130"})},
                                           PartsCase{"none", 0, 0, hx({"1b3302 1b4b30 1b6131 1b2148 1d2133"}),
                                                     hx({"1b3302 0a 1b6131 1b2140 1b32 1b6130"})}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---- numbering and waits -------------------------------------------------------

TEST(Image, NumberingOfTheStoredImages) {
  struct Case {
    int headH, footH;
    int count, head, foot;
  };
  for (const Case& k : {Case{5, 9, 2, 1, 2}, Case{5, 0, 1, 1, 0}, Case{0, 9, 1, 0, 1}, Case{0, 0, 0, 0, 0}}) {
    const Result<StoredImages> s = storedImages(Blocks{blank(16, k.headH), blank(16, k.footH)});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->head, k.head) << k.headH << " " << k.footH;
    EXPECT_EQ(s->foot, k.foot) << k.headH << " " << k.footH;
    if (k.count == 0) {
      EXPECT_TRUE(s->define.empty());
    } else {
      EXPECT_EQ(static_cast<int>(s->define.at(2)), k.count);
      // The head, when present, is image 1: its height comes first.
      EXPECT_EQ(static_cast<int>(s->define.at(5)), ((k.headH > 0 ? k.headH : k.footH) + 7) / 8);
    }
  }
}

TEST(Image, StoredImagesRefuseAPartTallerThanThePrinterTakes) {
  EXPECT_TRUE(storedImages(Blocks{blank(8, 2304), blank(8, 2304)}));
  const Result<StoredImages> s = storedImages(Blocks{blank(8, 10), blank(8, 2305)});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().msg, "phần dưới số cao 2305 chấm, tối đa 2304 – hãy bớt dòng hoặc thu nhỏ mã QR");
}

TEST(Image, DefinitionWait) {
  for (auto [len, pelo, tuvo] : {std::tuple{size_t{0}, 2000, 3000},
                                 {3999, 2000, 3000},
                                 {4000, 3000, 4000},
                                 {7999, 3000, 4000},
                                 {8000, 4000, 5000},
                                 {10000, 4000, 5000}}) {
    EXPECT_EQ(defineWait(len, 2), milliseconds(pelo)) << len;
    EXPECT_EQ(defineWait(len, 3), milliseconds(tuvo)) << len;
  }
}

// ---- the whole upload ------------------------------------------------------------

// An image ticket without text or date; a solid black logo (head) and a QR
// code (foot) on request: rasters that every backend draws alike.
Config imageTicket(bool logo, bool qr) {
  Config c = testing_ticket::blankConfig();
  c.Mode = PrintKind::Image;
  c.NumMethod = NumberSize::Printer;
  c.Logo = logo ? std::string(QUORVAN_TEST_DATA) + "/ticket/black16.png" : "";
  c.LogoWidth = 10;
  c.QR = qr ? "HELLO" : "";
  c.QRPos = QRPlace::End;
  c.QRSize = 5;
  return c;
}

TEST(Image, RastersOfTheTestTicket) {
  const Result<Blocks> b = renderBlocks(imageTicket(true, true), kNow);
  ASSERT_TRUE(b) << b.error().msg;
  // The logo is 57 × 57 from row 4, then 2 blank rows.
  EXPECT_EQ(b->head.H, 63);
  EXPECT_TRUE(b->head.Black(260, 4));
  EXPECT_FALSE(b->head.Black(260, 3));
  // The 21-module QR code at 5 dots starts 6 dots into the foot; the trim
  // keeps two rows above it and the foot's margins below.
  EXPECT_EQ(b->foot.H, 119);
  EXPECT_TRUE(b->foot.Black((576 - 105) / 2, 2));
}

TEST(Image, UploadDefinesTheImagesThenStoresTheProgramme) {
  const Config c = imageTicket(true, true);
  const Result<Steps> steps = buildUpload(c, kNow, false);
  ASSERT_TRUE(steps) << steps.error().msg;
  ASSERT_EQ(steps->size(), 2u);
  const Result<Blocks> b = renderBlocks(c, kNow);
  const Bytes define = nvDefine(std::vector<Mono>{b->head, b->foot});
  EXPECT_EQ((*steps)[0].data, define);
  // 3 + 4 + 72 × 8 × 8 + 4 + 72 × 8 × 15 bytes: 13259, so 3 + 2 seconds.
  EXPECT_EQ(define.size(), 13259u);
  EXPECT_EQ((*steps)[0].wait, milliseconds(5000));
  // The programme: FS p 1 before the number, FS p 2 after it, no QR text.
  const ImageParts parts = imageParts(c, 1, 2);
  const Bytes content = "\x1F\x5B" + parts.before + '\0' + parts.after + '\0' + "001" + '\0' + '\0';
  EXPECT_EQ(toHex((*steps)[1].data), toHex(content + Bytes(1024 - content.size(), '\0')));
  EXPECT_EQ((*steps)[1].wait, milliseconds(800));
}

TEST(Image, TestPrintDefinesTheImagesAndPrintsTheHint) {
  const Config c = imageTicket(false, true);
  const Result<Steps> steps = buildUpload(c, kNow, true);
  ASSERT_TRUE(steps) << steps.error().msg;
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_TRUE((*steps)[0].data.starts_with("\x1C\x71\x01"));
  const ImageParts parts = imageParts(c, 0, 1);  // only a foot: image 1
  EXPECT_EQ(toHex((*steps)[1].data), toHex(escInit + parts.before + "001" + parts.after + Bytes(testHint) + feedCut));
  EXPECT_EQ((*steps)[1].wait, milliseconds(500));
}

TEST(Image, OnlyAHeadOrNothingAtAll) {
  const Result<Steps> head = buildUpload(imageTicket(true, false), kNow, false);
  ASSERT_TRUE(head);
  ASSERT_EQ(head->size(), 2u);
  EXPECT_EQ(static_cast<int>((*head)[0].data.at(2)), 1);
  const Bytes before = imageParts(imageTicket(true, false), 1, 0).before;
  EXPECT_EQ((*head)[1].data.substr(2, before.size()), before);

  // Nothing to store: no definition, no FS p.
  const Result<Steps> none = buildUpload(imageTicket(false, false), kNow, false);
  ASSERT_TRUE(none);
  ASSERT_EQ(none->size(), 1u);
  EXPECT_EQ(toHex(none->front().data.substr(0, 2 + 9 + 1 + 15)),
            hx({"1f5b 1b3302 1b6131 1b2140 00 1b3302 0a 1b6131 1b2140 1b32 1b6130"}));
}

TEST(Image, TicketTooTallIsRefusedBeforeAnythingIsSent) {
  Config c = imageTicket(false, false);
  for (Line& l : c.Lines) {
    l.Text = "W";
    l.Pt = 200;
    l.Top = true;
  }
  for (Model brand : {Model::Pelo, Model::Tuvo})
    for (bool test : {false, true}) {
      c.Brand = brand;
      const Result<Steps> steps = buildUpload(c, kNow, test);
      ASSERT_FALSE(steps) << brand << test;
      EXPECT_TRUE(steps.error().msg.starts_with("phần trên số cao ")) << steps.error().msg;
      EXPECT_TRUE(steps.error().msg.ends_with(" chấm, tối đa 2304 – hãy bớt dòng hoặc thu nhỏ logo"));
    }
}

TEST(Image, UnreadableLogoFailsTheJob) {
  Config c = imageTicket(false, false);
  c.Logo = "/no/such/dir/logo.jpg";
  for (Model brand : {Model::Pelo, Model::Tuvo}) {
    c.Brand = brand;
    const Result<Steps> steps = buildUpload(c, kNow, false);
    ASSERT_FALSE(steps);
    EXPECT_EQ(steps.error().msg, "không mở được file logo logo.jpg");
  }
}

TEST(Image, StoredBlocksFollowTheModel) {
  Config c = imageTicket(true, true);
  c.DateMode = DateShown::Date;
  const Result<Blocks> pelo = storedBlocks(c, kNow);
  ASSERT_TRUE(pelo);
  EXPECT_GT(pelo->foot.H, 119);  // the date line above the QR code
  c.Brand = Model::Tuvo;
  c.Mode = PrintKind::Text;  // Model Tuvo ignores the print kind and leaves the date to the printer
  const Result<Blocks> tuvo = storedBlocks(c, kNow);
  ASSERT_TRUE(tuvo);
  EXPECT_EQ(tuvo->head.Bits, pelo->head.Bits);
  EXPECT_EQ(tuvo->foot.H, 119);
  for (Model brand : {Model::Pelo, Model::Sira}) {
    c.Brand = brand;  // printer text, and Model Sira: nothing stored
    const Result<Blocks> none = storedBlocks(c, kNow);
    EXPECT_EQ(none->head.H + none->foot.H, 0);
    EXPECT_EQ(none->head.W, 576);
  }
}

}  // namespace
}  // namespace qv
