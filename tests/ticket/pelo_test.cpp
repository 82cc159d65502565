/*
 * Checks the Pelo programme: cmdMode's setup steps for each encoding, the fixed-size block
 * cmdQueue builds around the number, and what buildUpload returns for an upload and for a test
 * print. An upload is the cmdMode setup followed by the block with an 800 ms wait. The test print
 * sends the ticket text directly, with the start number's digits and a 500 ms wait. The block's
 * length limit counts encoded bytes, and it fails both jobs before any step is returned. The last
 * tests check how buildUpload picks the programme by model and print mode.
 */
#include "ticket/pelo.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "text/words.h"
#include "ticket/programmes.h"
#include "ticket/text_body.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using testing_ticket::blankConfig;
using testing_ticket::hx;
using testing_ticket::kNow;
using testing_ticket::textConfig;
using enum Encoding;

TEST(Pelo, CmdModeByKind) {
  // Code page 1258 needs two 6-byte setup commands and UTF-8 one, each followed by a 700 ms wait.
  EXPECT_EQ(cmdMode(Cp1258), (Steps{{Bytes("\x1F\x1B\x6C\x02\x00\x00", 6), milliseconds(700)},
                                    {Bytes("\x1F\x1B\x05\x15\x00\x00", 6), milliseconds(700)}}));
  EXPECT_EQ(cmdMode(Utf8), (Steps{{Bytes("\x1F\x1B\x6C\x0A\x00\x00", 6), milliseconds(700)}}));
  EXPECT_TRUE(cmdMode(Plain).empty());
  // An encoding value outside the known ones gets no setup, like Plain.
  EXPECT_TRUE(cmdMode(Encoding{-1}).empty());
}

TEST(Pelo, CmdQueueLayout) {
  Config c = textConfig();
  // Only the digits are kept, leading zeros included, so the number field becomes 015.
  c.Start = "A-015";
  // The QR text is trimmed of surrounding spaces and the newline before it goes into its field.
  c.QR = "  https://x.vn/q \n";
  // Layout: 1F 5B, the before part, 00, the after part, 00, the start digits, 00, the QR text, 00,
  // then zeros up to 1024 bytes.
  const Result<Bytes> block = cmdQueue(c, "BEF", "AFT");
  ASSERT_TRUE(block) << block.error().msg;
  ASSERT_EQ(block->size(), 1024u);
  const Bytes content =
      "\x1F\x5B"
      "BEF" +
      Bytes(1, '\0') + "AFT" + Bytes(1, '\0') + "015" + Bytes(1, '\0') + "https://x.vn/q" + Bytes(1, '\0');
  EXPECT_EQ(toHex(block->substr(0, content.size())), toHex(content));
  // Everything after the four fields must be zero padding.
  EXPECT_EQ(block->find_first_not_of('\0', content.size()), Bytes::npos);

  c.Mode = PrintKind::Image;  // image tickets carry no QR text
  const Result<Bytes> image = cmdQueue(c, "BEF", "AFT");
  ASSERT_TRUE(image);
  const Bytes noQR =
      "\x1F\x5B"
      "BEF" +
      Bytes(1, '\0') + "AFT" + Bytes(1, '\0') + "015" + Bytes(2, '\0');
  // In image mode the QR field is empty, so its 00 follows the number's 00 directly.
  EXPECT_EQ(toHex(image->substr(0, noQR.size())), toHex(noQR));
  EXPECT_EQ(image->find_first_not_of('\0', noQR.size()), Bytes::npos);
}

TEST(Pelo, CmdQueueLengthBoundary) {
  Config c = textConfig();  // Start "001", no QR: 9 bytes around the parts
  // Worked length: 2 + 1015 + 1 + 0 + 1 + 3 + 1 + 0 + 1 = 1024, exactly the block size.
  const Result<Bytes> full = cmdQueue(c, Bytes(1015, 'x'), "");
  ASSERT_TRUE(full) << full.error().msg;
  EXPECT_EQ(full->size(), 1024u);
  EXPECT_EQ(full->back(), '\0');                           // the QR terminator is the last byte, no padding
  EXPECT_EQ(toHex(full->substr(1017)), "00003030310000");  // after the parts: 00 00 "001" 00, empty QR, 00

  // One more byte gives 1025, and the message reports that length against the 1024 limit.
  const Result<Bytes> over = cmdQueue(c, Bytes(1015, 'x'), "y");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().msg, "nội dung quá dài (1025/1024 byte) – hãy rút ngắn các dòng");
}

TEST(Pelo, UploadStepsByKind) {
  struct Case {
    Encoding kind;
    size_t steps;
  } cases[] = {{Cp1258, 3}, {Utf8, 2}, {Plain, 1}, {Encoding{5}, 1}};
  for (const auto& cs : cases) {
    const Config c = textConfig(cs.kind);
    const Result<Steps> steps = buildUpload(c, kNow, false);
    ASSERT_TRUE(steps) << steps.error().msg;
    ASSERT_EQ(steps->size(), cs.steps) << "kind " << cs.kind;
    // Every step but the last must equal the setup cmdMode gives for the kind.
    const Steps setup(steps->begin(), steps->end() - 1);
    EXPECT_EQ(setup, cmdMode(cs.kind));
    const TextParts p = textParts(c, cs.kind, kNow);
    EXPECT_EQ(steps->back(), (step{*cmdQueue(c, p.before, p.after), milliseconds(800)}));
  }
}

TEST(Pelo, TestPrintIsTheTicketWithTheStartNumber) {
  Config c = textConfig(Utf8);
  c.Start = "B-042";
  c.QR = "qr text";
  const Result<Steps> steps = buildUpload(c, kNow, true);
  ASSERT_TRUE(steps) << steps.error().msg;
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ(steps->front(), cmdMode(Utf8).front());
  const TextParts p = textParts(c, Utf8, kNow);
  // The test print carries the number's digits between the parts, with fixed bytes before and
  // after, and no block.
  EXPECT_EQ(toHex(steps->back().data),
            toHex("\x1B\x40" + p.before + "042" + p.after + "\x1B\x64\x03" + Bytes("\x1D\x56\x42\x00", 4)));
  EXPECT_EQ(steps->back().wait, milliseconds(500));
  EXPECT_EQ(steps->back().data.find("(In thu"), Bytes::npos);  // the hint is for image tickets only
}

TEST(Pelo, TooLongFailsBeforeSendingAnything) {
  Config c = textConfig(Cp1258);
  // Lines of 300 bytes each overrun the block, and the test print is refused for the same reason.
  for (Line& l : c.Lines) l.Text = std::string(300, 'W');
  for (bool test : {false, true}) {
    const Result<Steps> steps = buildUpload(c, kNow, test);
    ASSERT_FALSE(steps) << "test " << test;
    EXPECT_TRUE(steps.error().msg.starts_with("nội dung quá dài (")) << steps.error().msg;
    EXPECT_TRUE(steps.error().msg.ends_with("/1024 byte) – hãy rút ngắn các dòng")) << steps.error().msg;
  }
}

// The block's length counts the bytes as sent: an ellipsis is one byte of
// code page 1258 and three without diacritics.
TEST(Pelo, BlockLengthCountsTheBytesOfEachEncoding) {
  Config c = textConfig(Cp1258);
  c.Lines[0].Text.clear();
  // 300 ellipses take 300 bytes in code page 1258, which fits. Without diacritics each one becomes
  // three bytes, which overruns the block.
  for (int i = 0; i < 300; ++i) c.Lines[0].Text += "…";
  EXPECT_TRUE(buildUpload(c, kNow, false)) << "code page 1258";
  c.Kind = Plain;
  const TextParts p = textParts(c, Plain, kNow);
  // The same sum as the block layout, so the message must report exactly this byte count.
  const size_t length = 2 + p.before.size() + 1 + p.after.size() + 1 + digitsOnly(c.Start).size() + 1 +
                        std::string(trimSpace(c.QR)).size() + 1;
  ASSERT_GT(length, 1024u);
  const Result<Steps> steps = buildUpload(c, kNow, false);
  ASSERT_FALSE(steps);
  EXPECT_EQ(steps.error().msg, "nội dung quá dài (" + std::to_string(length) + "/1024 byte) – hãy rút ngắn các dòng");
}

TEST(Pelo, TestHintIsPlainAscii) {
  // The hint must stay 97 ASCII bytes, the same in every encoding.
  EXPECT_EQ(testHint.size(), 97u);
  for (char ch : testHint) EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
}

TEST(Pelo, NoCommandByteIsZero) {
  // The block separates its fields with 00, so no part may contain one.
  Config c = textConfig(Cp1258);
  // All 18 combinations of number sizing, pull-back distance and pull-back command are checked for
  // zero bytes.
  for (NumberSize method : {NumberSize::Factors, NumberSize::Double, NumberSize::Printer})
    for (std::int64_t back : {0, 2, 30})
      for (PullBack cmd : {PullBack::EscK, PullBack::EscE}) {
        c.NumMethod = method;
        c.BackMM = back;
        c.BackCmd = cmd;
        const TextParts p = textParts(c, Cp1258, kNow);
        EXPECT_EQ(p.before.find('\0'), Bytes::npos);
        EXPECT_EQ(p.after.find('\0'), Bytes::npos);
      }
}

TEST(Programmes, TuvoComesFirstAndImageTicketsAreBuilt) {
  // Blank settings render no image, so no definition step comes first.
  Config image = blankConfig();
  image.Mode = PrintKind::Image;
  Config tuvo = blankConfig();
  tuvo.Brand = Model::Tuvo;
  for (bool test : {false, true}) {
    const Result<Steps> pelo = buildUpload(image, kNow, test);
    ASSERT_TRUE(pelo) << pelo.error().msg;
    ASSERT_EQ(pelo->size(), 1u);
    // A blank image config has no image to define, so the upload is the block alone and the test
    // print is direct text.
    EXPECT_TRUE(pelo->back().data.starts_with(test ? "\x1B\x40" : "\x1F\x5B"));
    const Result<Steps> t = buildUpload(tuvo, kNow, test);
    ASSERT_TRUE(t) << t.error().msg;
    ASSERT_EQ(t->size(), 1u);
    EXPECT_TRUE(t->back().data.starts_with(test ? "\x1B\x40" : "\x1F\x1B\x1F\x84\x01\x01"));
  }
}

TEST(Programmes, BrandsOtherThanSiraAndTuvoAreModelPelo) {
  // Any model number other than Sira or Tuvo, even -1 or 99, gets the Pelo block.
  for (Model brand : {Model{-1}, Model::Pelo, Model{3}, Model{99}}) {
    Config c = blankConfig();
    c.Brand = brand;
    const Result<Steps> steps = buildUpload(c, kNow, false);
    ASSERT_TRUE(steps) << brand;
    EXPECT_TRUE(steps->back().data.starts_with("\x1F\x5B")) << brand;
  }
}

}  // namespace
}  // namespace qv
