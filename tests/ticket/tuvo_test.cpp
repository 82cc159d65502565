// Model Tuvo: the template, the counter, date and copies commands, the
// length limit, and the whole upload and test print.
#include "ticket/tuvo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "layout/blocks.h"
#include "ticket/image_body.h"
#include "ticket/programmes.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using testing_ticket::hx;
using testing_ticket::kNow;

// Hex of the placeholder words the template carries for the counter, the date and the end of the
// template.
const std::string kCnt = toHex("@cnt"), kDate = toHex("@date"), kEnd = toHex("@end");

// A blank config switched to Model Tuvo with 4×4 digits and the date only. Tests change fields
// from this base.
Config tuvoSettings() {
  Config c = testing_ticket::blankConfig();
  c.Brand = Model::Tuvo;
  c.NumW = 4;
  c.NumH = 4;
  c.DateMode = DateShown::Date;
  return c;
}

// Each decimal digit goes into its own nibble, so 25 becomes 0x25.
TEST(Tuvo, Bcd) {
  for (auto [v, b] : {std::pair{0, 0x00}, {5, 0x05}, {10, 0x10}, {25, 0x25}, {99, 0x99}}) EXPECT_EQ(bcd(v), b) << v;
}

TEST(Tuvo, TemplateWithBothImages) {
  // The order is reset, the head image (number 1), centre, bold with GS ! 0x33 for 4×4, @cnt and
  // LF, plain size, @date and LF, the foot image, 1d564200, then @end.
  EXPECT_EQ(toHex(tuvoTemplate(tuvoSettings(), 1, 2)), hx({"1b40 1c700130 1b6131 1b2148 1d2133"}) + kCnt + "0a" +
                                                           "1b2140" + kDate + "0a" + hx({"1c700230 1d564200"}) + kEnd);
}

// Date and TimeAndDate give the same template because the printer supplies the date. NumMethod is
// ignored, so Double still gets the GS ! of 4×4.
TEST(Tuvo, TemplateVariants) {
  Config c = tuvoSettings();
  const Bytes dateOnly = tuvoTemplate(c, 1, 2);
  c.DateMode = DateShown::TimeAndDate;
  EXPECT_EQ(tuvoTemplate(c, 1, 2), dateOnly);
  // NumMethod plays no part; 1 × 1 has no GS !.
  c.NumMethod = NumberSize::Double;
  EXPECT_EQ(tuvoTemplate(c, 1, 2), dateOnly);
  c.DateMode = DateShown::None;
  c.NumW = 1;
  c.NumH = 1;
  // No head: nothing before the centring; the foot is image 1.
  EXPECT_EQ(toHex(tuvoTemplate(c, 0, 1)),
            hx({"1b40 1b6131 1b2148"}) + kCnt + "0a" + "1b2140" + hx({"1c700130 1d564200"}) + kEnd);
  EXPECT_EQ(toHex(tuvoTemplate(c, 0, 0)), hx({"1b40 1b6131 1b2148"}) + kCnt + "0a" + "1b2140" + "1d564200" + kEnd);
}

// Bytes 6–7 hold the start number minus one, little-endian: "100" gives 99, which is 6300, and
// "A-0257" gives 256, which is 0001. "0" and "" both give 0000, and anything above 65535 is
// refused with the message.
TEST(Tuvo, CounterOfTheStartNumber) {
  struct Case {
    const char* start;
    const char* counter;  // hex, or empty when refused
  };
  for (const Case& k : {Case{"1", "0000"}, Case{"0", "0000"}, Case{"", "0000"}, Case{"100", "6300"},
                        Case{"A-0257", "0001"}, Case{"65535", "feff"}, Case{"65536", ""},
                        Case{"0000000000000000000000000000000007", "0600"}, Case{"99999999999999999999", ""}}) {
    Config c = tuvoSettings();
    c.Start = k.start;
    const Result<Bytes> p = tuvoProgramme(c, kNow, "T");
    // An empty counter string marks a refused case.
    if (*k.counter == 0) {
      ASSERT_FALSE(p) << k.start;
      EXPECT_EQ(p.error().msg, "số bắt đầu tối đa 65535");
      continue;
    }
    ASSERT_TRUE(p) << k.start;
    EXPECT_EQ(toHex(p->substr(6, 2)), k.counter) << k.start;
  }
}

// The header is a 1f1b1f84 01 block (01, counter, 01, BCD date, 00), then a 05 block with the
// copies byte, then a 02 block followed by the template. Copies below 1 are sent as 1.
TEST(Tuvo, ProgrammeLayout) {
  Config c = tuvoSettings();
  c.Start = "100";
  for (auto [copies, byte] : {std::pair{std::int64_t{2}, "02"}, {0, "01"}, {-3, "01"}, {1, "01"}}) {
    c.Copies = copies;
    const Result<Bytes> p = tuvoProgramme(c, kNow, "TPL");
    ASSERT_TRUE(p);
    // 5 March 2025: 25 03 05. The header before the template is 24 bytes.
    EXPECT_EQ(toHex(*p), hx({"1f1b1f840101 6300 01 250305 00 1f1b1f8405"}) + byte + "1f1b1f8402" + toHex("TPL"));
  }
}

// The 24-byte header plus a 1000-byte template makes 1024, the longest allowed. One byte more is
// refused, and the message reports the total of 1025.
TEST(Tuvo, ProgrammeOf1024BytesIsTheLongest) {
  const Config c = tuvoSettings();
  const Result<Bytes> fits = tuvoProgramme(c, kNow, Bytes(1000, 'x'));
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->size(), 1024u);
  const Result<Bytes> over = tuvoProgramme(c, kNow, Bytes(1001, 'x'));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().msg, "mẫu phiếu quá dài (1025 byte)");
}

// A blank Start counts from 0000. With no images the template has neither image command, and the
// step waits 800 ms.
TEST(Tuvo, UploadWithoutImages) {
  const Result<Steps> steps = buildUpload(tuvoSettings(), kNow, false);
  ASSERT_TRUE(steps) << steps.error().msg;
  ASSERT_EQ(steps->size(), 1u);
  EXPECT_EQ(toHex(steps->front().data), hx({"1f1b1f840101 0000 01 250305 00 1f1b1f8405 01 1f1b1f8402"}) +
                                            toHex(tuvoTemplate(tuvoSettings(), 0, 0)));
  EXPECT_EQ(steps->front().wait, milliseconds(800));
}

// A test print sends the template alone, with @cnt replaced by Start as typed and @date by
// dd/mm/yyyy even when TimeAndDate is chosen. It waits 500 ms.
TEST(Tuvo, TestPrintFillsThePlaceholders) {
  Config c = tuvoSettings();
  c.Start = "001";
  c.DateMode = DateShown::TimeAndDate;
  const Result<Steps> steps = buildUpload(c, kNow, true);
  ASSERT_TRUE(steps) << steps.error().msg;
  ASSERT_EQ(steps->size(), 1u);
  EXPECT_EQ(toHex(steps->front().data), hx({"1b40 1b6131 1b2148 1d2133"}) + toHex("001") + "0a" + "1b2140" +
                                            toHex("05/03/2025") + "0a" + "1d564200");
  EXPECT_EQ(steps->front().wait, milliseconds(500));
  // Neither the start number's limit nor the length limit applies.
  c.Start = "70000";
  EXPECT_TRUE(buildUpload(c, kNow, true));
  EXPECT_FALSE(buildUpload(c, kNow, false));
}

// Images make a first step that stores head and foot, with a wait from defineWait; the second step
// prints stored images 1 and 2.
TEST(Tuvo, ImagesAreStoredWithoutTheDateWhateverThePrintKind) {
  Config c = tuvoSettings();
  c.Mode = PrintKind::Text;  // printer text in the form: Model Tuvo still stores images
  c.QR = "HELLO";
  c.QRPos = QRPlace::BelowNumber;
  c.QRSize = 5;
  c.Logo = std::string(QUORVAN_TEST_DATA) + "/ticket/black16.png";
  c.LogoWidth = 10;
  for (bool test : {false, true}) {
    const Result<Steps> steps = buildUpload(c, kNow, test);
    ASSERT_TRUE(steps) << steps.error().msg;
    ASSERT_EQ(steps->size(), 2u);
    // Rendered as the image kind with no date line: the date is the printer's.
    Config r = c;
    r.Mode = PrintKind::Image;
    r.DateMode = DateShown::None;
    const Result<Blocks> b = renderBlocks(r, kNow);
    ASSERT_TRUE(b);
    const Bytes define = nvDefine(std::vector<Mono>{b->head, b->foot});
    EXPECT_EQ((*steps)[0].data, define);
    EXPECT_EQ((*steps)[0].wait, defineWait(define.size(), 3));
    EXPECT_EQ((*steps)[0].wait, milliseconds(6000));  // 13259 bytes: 3 + 3 seconds
    EXPECT_NE((*steps)[1].data.find("\x1C\x70\x01\x30"), Bytes::npos);
    EXPECT_NE((*steps)[1].data.find("\x1C\x70\x02\x30"), Bytes::npos);
  }
}

}  // namespace
}  // namespace qv
