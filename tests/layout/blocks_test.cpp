// The ticket layout (which items go above and below the number), the blocks
// rendered from it, the height limit of stored images, and the preview.
// Checks that depend on the platform's fonts only look at properties that
// hold for any text backend; the dot-for-dot rasters are golden_test.cpp's.
#include "layout/blocks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "choice_names.h"
#include "layout/preview.h"
#include "layout/ticket_rules.h"
#include "render/mono.h"
#include "render/render.h"

namespace qv {
namespace {

const LocalTime kNow{2025, 3, 5, 9, 7, 0};

std::string data(const std::string& name) { return std::string(QUORVAN_TEST_DATA) + "/" + name; }

// One item in a line: kind, then what matters for that kind.
std::string describe(const item& it) {
  switch (it.kind) {
    case kText:
      return "text " + it.face + " " + std::to_string(it.px) + "/" + std::to_string(it.wpx) + (it.bold ? " b" : "") +
             (it.italic ? " i" : "") + " a" + std::to_string(it.align) + " " + it.text;
    case kRule:
      return "rule";
    case kCentredLine:
      return "centred " + it.face + " " + std::to_string(it.px) + "/" + std::to_string(it.wpx) + " " + it.text;
    case kLogo:
      return "logo";
    case kQR:
      return "qr " + std::to_string(it.qr ? it.qr->Size() : 0) + "x" + std::to_string(it.mod) + " a" +
             std::to_string(it.align);
    default:
      return "kind " + std::to_string(it.kind);
  }
}

std::vector<std::string> describe(const std::vector<item>& items) {
  std::vector<std::string> out;
  for (const item& it : items) out.push_back(describe(it));
  return out;
}

using Strings = std::vector<std::string>;

Config imageConfig() {
  Config c = defaultConfig();
  c.ModelSet = true;
  return c;
}

// No text, no date, no logo, no QR code.
Config emptyTicket() {
  Config c = imageConfig();
  for (Line& l : c.Lines) l.Text = "  ";
  c.Label.Text = "";
  c.DateMode = DateShown::None;
  return c;
}

// ---- items ------------------------------------------------------------------

TEST(Layout, PointsToDots) {
  for (auto [pt, px] : {std::pair{12.0, 34}, {10.0, 28}, {6.0, 17}, {16.0, 45}, {200.0, 564}, {-3.0, 0}})
    EXPECT_EQ(ptToPx(pt), px) << pt;
}

TEST(Layout, DefaultImageTicket) {
  const HeadFoot hf = headFootItems(imageConfig(), kNow);
  EXPECT_EQ(describe(hf.head),
            (Strings{"text Arial 45/0 b a1 TÊN ĐƠN VỊ / CÔNG TY", "text Arial 28/0 a1 Địa chỉ: 123 Đường ABC, Quận 1",
                     "rule", "text Arial 31/0 b a1 SỐ THỨ TỰ CỦA BẠN"}));
  EXPECT_EQ(describe(hf.foot), (Strings{"text Arial 28/0 a1 09:07  ngày 05/03/2025", "rule",
                                        "text Arial 31/0 a1 Vui lòng chờ đến lượt của mình",
                                        "text Arial 34/0 b a1 Xin cảm ơn Quý khách!"}));
}

TEST(Layout, DefaultPrinterTextTicketImitatesThePrinterFont) {
  Config c = imageConfig();
  c.Mode = PrintKind::Text;
  c.Logo = "logo.png";  // no logo in printer text
  c.QR = "abc";         // nor a QR code
  c.Lines[1].Italic = true;
  c.Lines[1].Font = "Courier New";
  const HeadFoot hf = headFootItems(c, kNow);
  const std::string dashes(40, '-');
  EXPECT_EQ(describe(hf.head),
            (Strings{"text Arial 48/22 b a1 TÊN ĐƠN VỊ / CÔNG TY", "text Arial 24/11 a1 Địa chỉ: 123 Đường ABC, Quận 1",
                     "centred Arial 24/11 " + dashes, "text Arial 24/11 b a1 SỐ THỨ TỰ CỦA BẠN"}));
  EXPECT_EQ(describe(hf.foot), (Strings{"text Arial 24/11 a1 09:07  ngày 05/03/2025", "centred Arial 24/11 " + dashes,
                                        "text Arial 24/11 a1 Vui lòng chờ đến lượt của mình",
                                        "text Arial 24/11 b a1 Xin cảm ơn Quý khách!"}));
}

TEST(Layout, PrinterTextSizesAndSeparatorLength) {
  Config c = emptyTicket();
  c.Mode = PrintKind::Text;
  c.Paper = 384;
  c.SepLen = 48;
  c.Lines[0] = Line{"A", "Arial", 20, false, false, 0, true};
  c.Lines[1] = Line{"B", "Arial", 200, true, false, 2, true};
  const HeadFoot hf = headFootItems(c, kNow);
  EXPECT_EQ(describe(hf.head), (Strings{"text Arial 48/22 a0 A", "text Arial 192/88 b a2 B",
                                        "centred Arial 24/11 " + std::string(30, '-')}));
  EXPECT_TRUE(hf.foot.empty());
}

TEST(Layout, QrPositions) {
  Config c = emptyTicket();
  c.QR = " hello ";
  c.Logo = "logo.png";
  c.Lines[0].Text = "top";
  c.DateMode = DateShown::Date;
  c.Sep = false;
  const std::string qr = "qr 21x5 a1";
  struct Case {
    QRPlace pos;
    Strings head, foot;
  };
  const std::string top = "text Arial 45/0 b a1 top", date = "text Arial 28/0 a1 Ngày 05/03/2025";
  for (const Case& k :
       {Case{QRPlace::BelowNumber, {"logo", top}, {qr, date}}, Case{QRPlace::End, {"logo", top}, {date, qr}},
        Case{QRPlace::Top, {qr, "logo", top}, {date}}, Case{QRPlace{3}, {"logo", top}, {date}}}) {
    c.QRPos = k.pos;
    const HeadFoot hf = headFootItems(c, kNow);
    EXPECT_EQ(describe(hf.head), k.head) << k.pos;
    EXPECT_EQ(describe(hf.foot), k.foot) << k.pos;
  }
}

TEST(Layout, DateFaceIsTheLabelsFont) {
  Config c = emptyTicket();
  c.DateMode = DateShown::TimeAndDate;
  c.Label.Font = "Times New Roman";
  EXPECT_EQ(describe(headFootItems(c, kNow).foot), (Strings{"text Times New Roman 28/0 a1 09:07  ngày 05/03/2025"}));
}

TEST(Layout, BlankLinesGiveNoItemAndNoSeparator) {
  Config c = emptyTicket();
  c.Sep = true;
  c.Lines[3].Text = "below";
  c.Lines[3].Top = false;
  c.DateMode = DateShown::Date;
  const HeadFoot hf = headFootItems(c, kNow);
  // Only spaces above: no separator there; the one below follows the date.
  EXPECT_TRUE(hf.head.empty());
  EXPECT_EQ(describe(hf.foot), (Strings{"text Arial 28/0 a1 Ngày 05/03/2025", "rule", "text Arial 34/0 b a1 below"}));
}

TEST(Layout, LabelStandsLastAboveTheNumberWhateverItsTop) {
  Config c = emptyTicket();
  c.Label.Text = "LABEL";
  c.Label.Top = false;
  c.Lines[0].Text = "first";
  EXPECT_EQ(describe(headFootItems(c, kNow).head),
            (Strings{"text Arial 45/0 b a1 first", "rule", "text Arial 31/0 b a1 LABEL"}));
}

TEST(Layout, QrModuleShrinksToFitThePaper) {
  // 384-dot paper leaves 352 dots: 29 modules × 12 = 348 fit; 33 × 12 do not,
  // 33 × 10 = 330 do.
  Config c = emptyTicket();
  c.Paper = 384;
  c.QRSize = 12;
  c.QR = std::string(40, 'a');  // version 3, 29 modules
  EXPECT_EQ(describe(*qrItem(c)), "qr 29x12 a1");
  c.QR = std::string(50, 'a');  // version 4, 33 modules
  EXPECT_EQ(describe(*qrItem(c)), "qr 33x10 a1");
}

TEST(Layout, NoQrItemWithoutTextInPrinterTextOrWhenTooLong) {
  Config c = emptyTicket();
  c.QR = " \t ";
  EXPECT_FALSE(qrItem(c));
  c.QR = "x";
  c.Mode = PrintKind::Text;
  EXPECT_FALSE(qrItem(c));
  c.Mode = PrintKind::Image;
  c.QR = std::string(2332, 'x');
  EXPECT_FALSE(qrItem(c));  // dropped without a message
  EXPECT_TRUE(headFootItems(c, kNow).foot.empty());
}

// Printer text is drawn as the printer prints the bytes sent: the code
// page's signs as they are, stand-ins and plain letters without diacritics,
// '?' for what the encoding cannot hold.
TEST(Layout, PrinterTextIsDrawnAsSent) {
  struct Case {
    Encoding kind;
    const char* line;
    const char* date;
  } cases[] = {
      {Encoding::Cp1258, "Phí khám: 50.000₫ – “Ưu tiên” ?", "Ngày 05/03/2025"},
      {Encoding::Utf8, "Phí khám: 50.000₫ – “Ưu tiên” 😀", "Ngày 05/03/2025"},
      {Encoding::Plain, "Phi kham: 50.000d - \"Uu tien\" ?", "Ngay 05/03/2025"},
  };
  for (const Case& k : cases) {
    Config c = emptyTicket();
    c.Mode = PrintKind::Text;
    c.Kind = k.kind;
    c.DateMode = DateShown::Date;
    c.Sep = false;
    c.Lines[0].Text = "Phi\xCC\x81 kha\xCC\x81m: 50.000₫ – “Ưu tiên” 😀";  // í and á spelled decomposed
    const HeadFoot hf = headFootItems(c, kNow);
    ASSERT_EQ(hf.head.size(), 1u);
    EXPECT_EQ(hf.head[0].text, k.line) << k.kind;
    ASSERT_EQ(hf.foot.size(), 1u);
    EXPECT_EQ(hf.foot[0].text, k.date) << k.kind;
  }
}

// ---- blocks -----------------------------------------------------------------

bool blackRow(const Mono& m, int y) {
  for (int x = 0; x < m.W; ++x)
    if (m.Black(x, y)) return true;
  return false;
}

TEST(Blocks, NothingToPrintGivesTwoEmptyRasters) {
  const Result<Blocks> b = renderBlocks(emptyTicket(), kNow);
  ASSERT_TRUE(b) << b.error().msg;
  EXPECT_EQ(b->head.W, 576);
  EXPECT_EQ(b->head.H, 0);
  EXPECT_EQ(b->foot.W, 576);
  EXPECT_EQ(b->foot.H, 0);
}

TEST(Blocks, MarginsTowardsTheNumberAreTwoRows) {
  const Result<Blocks> b = renderBlocks(imageConfig(), kNow);
  ASSERT_TRUE(b) << b.error().msg;
  const Mono& head = b->head;
  ASSERT_GT(head.H, 10);
  // The head keeps its top margin and ends two rows under its last dot.
  for (int y = 0; y < 4; ++y) EXPECT_FALSE(blackRow(head, y)) << y;
  EXPECT_TRUE(blackRow(head, head.H - 3));
  EXPECT_FALSE(blackRow(head, head.H - 2));
  EXPECT_FALSE(blackRow(head, head.H - 1));
  // The foot starts two rows above its first dot and keeps its bottom margin.
  const Mono& foot = b->foot;
  ASSERT_GT(foot.H, 10);
  EXPECT_FALSE(blackRow(foot, 0));
  EXPECT_FALSE(blackRow(foot, 1));
  EXPECT_TRUE(blackRow(foot, 2));
  for (int y = foot.H - 4; y < foot.H; ++y) EXPECT_FALSE(blackRow(foot, y)) << y;
}

TEST(Blocks, LogoIsDitheredWhileTextIsThresholded) {
  Config c = emptyTicket();
  c.Logo = data("render/golden/logo.png");
  c.LogoWidth = 50;
  c.Label.Text = "SỐ";
  const Result<Blocks> b = renderBlocks(c, kNow);
  ASSERT_TRUE(b) << b.error().msg;
  // The 240 × 160 logo at 50 % of 576 dots is 288 × 192 from row 4, x 144.
  // Its sky is light grey: a thresholded sky would be all white, a dithered
  // one has some dots; the disc is mostly black but not solid.
  auto share = [&](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += b->head.Black(x, y);
    return static_cast<double>(n) / (w * h);
  };
  EXPECT_GT(share(150, 8, 40, 20), 0.01);  // sky, grey about 230
  EXPECT_LT(share(150, 8, 40, 20), 0.30);
  EXPECT_GT(share(270, 100, 40, 40), 0.70);  // the disc
  // Everything left and right of the logo and above the label is white.
  EXPECT_EQ(share(0, 0, 144, 200), 0.0);
  EXPECT_EQ(share(432, 0, 144, 200), 0.0);
}

// Alignment values of the file are decided as the 64-bit values they are:
// 0 left, 2 right, anything else centred. (Narrowed to 32 bits first,
// 4294967296 aligned left and 4294967298 right.)
struct AlignCase {
  std::int64_t value;
  int want;  // 0 left, 1 centre, 2 right
};
const AlignCase kAligns[] = {{0, 0},           {1, 1},           {2, 2}, {3, 1}, {-1, 1}, {4294967296, 1},
                             {4294967298, 1}, {-4294967294, 1}, {INT64_MIN, 1}, {INT64_MAX, 1}};

TEST(Layout, AlignmentOutOfRangeIsCentred) {
  for (const AlignCase& k : kAligns) {
    Config c = emptyTicket();
    c.QR = "hello";
    c.QRAlign = k.value;
    c.Lines[0].Align = k.value;  // the form and the loader keep 0..2; a line item takes it all the same
    c.Lines[0].Text = "top";
    const std::optional<item> qr = qrItem(c);
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->align, k.want) << k.value;
    EXPECT_EQ(lineItem(c.Lines[0]).align, k.want) << k.value;
  }
}

// The logo, half the paper wide, lies in the left, middle or right half.
TEST(Blocks, LogoAlignmentOutOfRangeIsCentred) {
  for (const AlignCase& k : kAligns) {
    Config c = emptyTicket();
    c.Logo = data("ticket/black16.png");
    c.LogoWidth = 50;
    c.LogoAlign = k.value;
    const Result<Blocks> b = renderBlocks(c, kNow);
    ASSERT_TRUE(b) << b.error().msg;
    const int y = 20;  // inside the logo: rows 4 to 291
    EXPECT_EQ(b->head.Black(10, y), k.want == 0) << k.value;
    EXPECT_EQ(b->head.Black(565, y), k.want == 2) << k.value;
    if (k.want == 1) {
      EXPECT_TRUE(b->head.Black(288, y)) << k.value;
    }
  }
}

TEST(Blocks, UnreadableLogoFailsWithTheLoadersMessage) {
  Config c = imageConfig();
  c.Logo = data("render/no-such-logo.png");
  const Result<Blocks> b = renderBlocks(c, kNow);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().msg, "không mở được file logo no-such-logo.png");
  // A blank path is no logo at all, and printer text never loads it.
  c.Logo = "  ";
  EXPECT_TRUE(renderBlocks(c, kNow));
}

TEST(Blocks, HeightLimitOfStoredImages) {
  const auto blocks = [](int head, int foot) {
    return Blocks{Mono{8, head, std::vector<std::uint8_t>(8 * head)},
                  Mono{8, foot, std::vector<std::uint8_t>(8 * foot)}};
  };
  EXPECT_TRUE(checkBlockHeights(blocks(2304, 2304)));
  const Status head = checkBlockHeights(blocks(2305, 3000));
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().msg, "phần trên số cao 2305 chấm, tối đa 2304 – hãy bớt dòng hoặc thu nhỏ logo");
  const Status foot = checkBlockHeights(blocks(0, 2400));
  ASSERT_FALSE(foot);
  EXPECT_EQ(foot.error().msg, "phần dưới số cao 2400 chấm, tối đa 2304 – hãy bớt dòng hoặc thu nhỏ mã QR");
}

// ---- preview ----------------------------------------------------------------

// The rows y0 .. y0 + rows − 1 of a ticket.
std::vector<std::uint8_t> rowsOf(const Ticket& t, int y0, int rows) {
  const auto at = t.Pix.begin() + static_cast<std::ptrdiff_t>(y0) * t.W * 4;
  return std::vector<std::uint8_t>(at, at + static_cast<std::ptrdiff_t>(rows) * t.W * 4);
}

TEST(Preview, SiraShowsItsFixedTicketAndTheByteCount) {
  Config c = imageConfig();
  c.Brand = Model::Sira;
  const Preview p = renderPreview(c, kNow);
  EXPECT_EQ(p.message, "Văn bản hãng 2: 22/48 byte");  // "SỐ THỨ TỰ CỦA BẠN" in code page 1258
  // Text line 26, gap 6, number 98, gap 6, date 26, margins 4 + 4.
  EXPECT_EQ(p.ticket.W, 576);
  EXPECT_EQ(p.ticket.H, 170);
  c.Text2 = std::string(48, 'A');
  EXPECT_EQ(renderPreview(c, kNow).message, "Văn bản hãng 2: 48/48 byte");
  c.Text2 = "SỐ THỨ TỰ CỦA BẠN " + std::string(27, 'A');  // 22 + 1 + 27 bytes
  EXPECT_EQ(renderPreview(c, kNow).message, "Văn bản hãng 2: 50/48 byte – QUÁ DÀI, hãy rút ngắn");
  // The print kind, lines, logo and QR code play no part.
  Config other = imageConfig();
  other.Brand = Model::Sira;
  other.Mode = PrintKind::Text;
  other.Lines.clear();
  other.Logo = "missing.png";
  other.QR = "qr";
  EXPECT_EQ(renderPreview(other, kNow).ticket.Pix, p.ticket.Pix);
}

// Model Sira's line is drawn as printed, and its counter counts the bytes
// as sent.
TEST(Preview, SiraDrawsAndCountsTheBytesSent) {
  Config c = imageConfig();
  c.Brand = Model::Sira;
  c.Kind = Encoding::Plain;
  c.Text2 = "SỐ THỨ TỰ… ₫";
  Config plain = c;
  plain.Kind = Encoding::Cp1258;
  plain.Text2 = "SO THU TU... d";
  const Preview p = renderPreview(c, kNow);
  EXPECT_EQ(p.ticket.Pix, renderPreview(plain, kNow).ticket.Pix);
  EXPECT_EQ(p.message, "Văn bản hãng 2: 14/48 byte");
  c.Kind = Encoding::Cp1258;
  EXPECT_EQ(renderPreview(c, kNow).message, "Văn bản hãng 2: 15/48 byte");  // Ố Ứ Ự take two bytes each
}

TEST(Preview, PrinterTextIsStackedUntrimmed) {
  Config c = imageConfig();
  c.Mode = PrintKind::Text;
  const Preview p = renderPreview(c, kNow);
  EXPECT_EQ(p.message, "");
  // Head 4 + 50 + 26 + 26 + 26 + 4, number (4 × 4) 4 + 98 + 4, foot 4 + 4 × 26 + 4.
  EXPECT_EQ(p.ticket.H, 136 + 106 + 112);
}

TEST(Preview, NumberSize) {
  struct Case {
    Model brand;
    NumberSize method;
    std::int64_t w, h;
    int height;
  };
  // Blank printer text: the picture is the number alone, 4 + (24h + 2) + 4.
  for (const Case& k :
       {Case{Model::Pelo, NumberSize::Double, 4, 6, 58}, Case{Model::Pelo, NumberSize::Factors, 4, 6, 154},
        Case{Model::Pelo, NumberSize::Printer, 9, 0, 34},
        // Model Tuvo sizes its number with GS ! whatever the method.
        Case{Model::Tuvo, NumberSize::Double, 4, 6, 154}}) {
    Config c = emptyTicket();
    c.Mode = PrintKind::Text;
    c.Brand = k.brand;
    c.NumMethod = k.method;
    c.NumW = k.w;
    c.NumH = k.h;
    EXPECT_EQ(renderPreview(c, kNow).ticket.H, k.height) << k.brand << " " << k.method << " " << k.h;
  }
}

TEST(Preview, StartWithoutDigitsShowsOne) {
  Config c = emptyTicket();
  c.Start = "ABC";
  Config one = c;
  one.Start = "001";
  EXPECT_EQ(renderPreview(c, kNow).ticket.Pix, renderPreview(one, kNow).ticket.Pix);
}

TEST(Preview, ImageKindShowsTheStoredRasters) {
  const Config c = imageConfig();
  const Result<Blocks> b = renderBlocks(c, kNow);
  ASSERT_TRUE(b);
  const Preview p = renderPreview(c, kNow);
  EXPECT_EQ(p.message, "");
  ASSERT_GT(p.ticket.H, b->head.H + b->foot.H);
  EXPECT_EQ(rowsOf(p.ticket, 0, b->head.H), monoToTicket(b->head).Pix);
  EXPECT_EQ(rowsOf(p.ticket, p.ticket.H - b->foot.H, b->foot.H), monoToTicket(b->foot).Pix);
}

TEST(Preview, MissingLogoIsLeftOutWithItsMessage) {
  Config c = imageConfig();
  Config without = c;
  c.Logo = data("render/gone.png");
  const Preview p = renderPreview(c, kNow);
  EXPECT_EQ(p.message, "không mở được file logo gone.png");
  EXPECT_EQ(p.ticket.Pix, renderPreview(without, kNow).ticket.Pix);
  c.Logo = data("render/gone.bmp");
  EXPECT_EQ(renderPreview(c, kNow).message, "không đọc được file logo gone.bmp");
}

TEST(Preview, TuvoIsAlwaysAnImageWithTheDateOnly) {
  Config tuvo = imageConfig();
  tuvo.Brand = Model::Tuvo;
  tuvo.Mode = PrintKind::Text;
  tuvo.DateMode = DateShown::TimeAndDate;
  Config pelo = imageConfig();
  pelo.DateMode = DateShown::Date;
  const Preview p = renderPreview(tuvo, kNow);
  EXPECT_EQ(p.message, "");
  EXPECT_EQ(p.ticket.Pix, renderPreview(pelo, kNow).ticket.Pix);
}

TEST(Preview, PartTooTallToStoreIsNamedInTheMessage) {
  Config c = emptyTicket();
  for (Line& l : c.Lines) {
    l.Text = "W";
    l.Pt = 200;
    l.Top = true;
  }
  const Preview p = renderPreview(c, kNow);
  EXPECT_TRUE(p.message.starts_with("phần trên số cao ")) << p.message;
  EXPECT_GT(p.ticket.H, kMaxImageDots);
}

}  // namespace
}  // namespace qv
