/*
 * Checks the Sira programme. text2Bytes turns Text2 into single-spaced bytes, parseIP reads the
 * queue address into four bytes, and cmdQueueSira packs the start number, copies, address and text
 * into one block. Inside cmdQueueSira the text's 48-byte limit is checked before the address, and
 * buildUpload returns no steps when a check fails. siraTextFits and siraTextCount apply the same
 * byte count as the programme, so the form and the upload agree. UTF-8 has no table of its own and
 * is sent as code page 1258. The test print skips all these checks and prints the text, number and
 * date directly.
 */
#include "ticket/sira.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "ticket/programmes.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using testing_ticket::hx;
using testing_ticket::kNow;
using testing_ticket::textConfig;
using enum Encoding;

// Sira settings built from the text fixture, with the encoding chosen by the caller.
Config siraConfig(Encoding kind = Cp1258) {
  Config c = textConfig(kind);
  c.Brand = Model::Sira;
  return c;
}

TEST(Sira, Text2BytesByKind) {
  Config c = siraConfig();  // "SỐ THỨ TỰ CỦA BẠN"
  // hx ignores the spaces between groups, which only mark the words.
  const std::string cp1258 = hx({"53d4ec 20 5448ddec 20 54ddf2 20 4355d241 20 4241f24e"});
  struct Case {
    Encoding kind;
    std::string hex;
  } cases[] = {
      {Cp1258, cp1258}, {Utf8, cp1258}, {Plain, toHex("SO THU TU CUA BAN")}, {Encoding{7}, toHex("S? TH? T? C?A B?N")}};
  for (const auto& cs : cases) {
    c.Kind = cs.kind;
    EXPECT_EQ(toHex(text2Bytes(c)), cs.hex) << cs.kind;
  }
  EXPECT_EQ(cp1258.size(), 44u);  // 22 bytes
}

// Newlines, tabs and non-breaking spaces all collapse into one space and the ends are trimmed, so
// blank-only text gives no bytes.
TEST(Sira, Text2BytesJoinsWords) {
  Config c = siraConfig();
  struct Case {
    const char* text;
    const char* hex;
  } cases[] = {
      {"A\nB", "412042"},
      {"  A \r\n\t B  ", "412042"},
      {"A\xC2\xA0\xC2\xA0"
       "B",
       "412042"},
      {"\n \n", ""},
      {"Số  1", "53f4ec2031"},
  };
  for (const auto& cs : cases) {
    c.Text2 = cs.text;
    EXPECT_EQ(toHex(text2Bytes(c)), cs.hex) << cs.text;
  }
}

// The 48-byte limit counts the bytes as sent: the code page's one byte for
// an ellipsis or a dong sign, three and one without diacritics. The
// programme, the form's counter and its colour draw the line at one place.
TEST(Sira, LimitCountsTheBytesOfEachEncoding) {
  struct Case {
    Encoding kind;
    int letters;
    bool fits;
  } cases[] = {{Cp1258, 46, true}, {Cp1258, 47, false}, {Plain, 44, true}, {Plain, 45, false}, {Utf8, 46, true}};
  for (const Case& cs : cases) {
    Config c = siraConfig(cs.kind);
    c.Text2 = std::string(static_cast<size_t>(cs.letters), 'A') + "…₫";
    const size_t n = text2Bytes(c).size();
    EXPECT_EQ(n, static_cast<size_t>(cs.letters) + (cs.kind == Plain ? 4 : 2)) << cs.kind;
    const Result<Steps> steps = buildUpload(c, kNow, false);
    EXPECT_EQ(steps.has_value(), cs.fits) << cs.kind << " " << cs.letters;
    // The programme's check, the fit test and the counter text must all agree at the same byte
    // count.
    EXPECT_EQ(siraTextFits(text2Bytes(c)), cs.fits) << cs.kind << " " << cs.letters;
    EXPECT_EQ(siraTextCount(c), "Văn bản hãng 2: " + std::to_string(n) + "/48 byte" +
                                    (cs.fits ? "" : " – QUÁ DÀI, hãy rút ngắn"));
    if (!steps) {
      EXPECT_EQ(steps.error().msg, "văn bản cho máy in hãng 2 dài " + std::to_string(n) +
                                       " byte, tối đa 48 – hãy dùng kiểu in Ảnh hoặc rút ngắn");
    }
  }
}

TEST(Sira, ParseIP) {
  struct Case {
    const char* in;
    const char* hex;
  } cases[] = {
      {" 10.0.0.5 ", "0a000005"},
      {"0.0.0.0", "00000000"},
      {"192.168.1.50", "c0a80132"},
      {"+10.-0. 7.1a", "0a000701"},  // read like strtol: sign, leading blanks, stop at the first non-digit
      {"255.255.255.254", "fffffffe"},
      {"\t1.2.3.4\n", "01020304"},
      {"1 .2 .3 .4 ", "01020304"},
      {"10.0.0", nullptr},
      {"10.0.0.256", nullptr},
      {"10.0.0.5.1", nullptr},
      {"", nullptr},
      {"a.b.c.d", nullptr},
      {"1..2.3", nullptr},
      {"1.2.3.", nullptr},
      {"-1.0.0.0", nullptr},
      {"+.1.2.3", nullptr},
      {"- 1.2.3.4", nullptr},
      {"99999999999999999999999.0.0.0", nullptr},
      {"1.2.3.4 5", "01020304"},
  };
  for (const auto& cs : cases) {
    const auto ip = parseIP(cs.in);
    if (!cs.hex) {
      ASSERT_FALSE(ip) << cs.in;
      EXPECT_EQ(ip.error().msg, std::string("địa chỉ IP (hãng 2) không hợp lệ: ") + cs.in);
      continue;
    }
    ASSERT_TRUE(ip) << cs.in << ": " << ip.error().msg;
    EXPECT_EQ(toHex(std::string(ip->begin(), ip->end())), cs.hex) << cs.in;
  }
  // The all-ones address is refused with its own message, even with a leading space.
  const auto broadcast = parseIP(" 255.255.255.255");
  ASSERT_FALSE(broadcast);
  EXPECT_EQ(broadcast.error().msg, "địa chỉ IP (hãng 2) không được là 255.255.255.255");
}

TEST(Sira, CmdQueue2Layout) {
  Config c = siraConfig();
  c.Start = "A-300";
  c.Copies = 2;
  c.QueueIP = "10.0.0.5";
  const Result<Bytes> block = cmdQueueSira(c, kNow, "A B");
  ASSERT_TRUE(block) << block.error().msg;
  // The 4-byte header is followed by the start number 300 as 2c 01, low byte first, then the copy
  // count. The address's four bytes and the text come last.
  EXPECT_EQ(toHex(*block), hx({"1f1b160e", "2c01", "02", "e907 03 05", "0a000005", "03", "412042"}));
}

TEST(Sira, CmdQueue2Limits) {
  Config c = siraConfig();
  // 48 bytes is the largest text accepted, and 49 fails with the byte count in the message.
  EXPECT_TRUE(cmdQueueSira(c, kNow, Bytes(48, 'x')));
  const auto longText = cmdQueueSira(c, kNow, Bytes(49, 'x'));
  ASSERT_FALSE(longText);
  EXPECT_EQ(longText.error().msg,
            "văn bản cho máy in hãng 2 dài 49 byte, tối đa 48 – hãy dùng kiểu in Ảnh hoặc rút ngắn");

  struct Case {
    const char* start;
    const char* hex;
  } starts[] = {
      {"65535", "ffff"},
      {"", "0100"},
      {"0", "0000"},
      {"So 256", "0001"},
      {"65536", nullptr},
      {"000000000000000000000000000070000", nullptr},
      {"1234567890123456789012345", nullptr},
  };
  for (const auto& s : starts) {
    c.Start = s.start;
    const auto block = cmdQueueSira(c, kNow, "");
    if (!s.hex) {
      ASSERT_FALSE(block) << s.start;
      EXPECT_EQ(block.error().msg, "số bắt đầu phải từ 0 đến 65535");
    } else {
      ASSERT_TRUE(block) << s.start;
      // The start number's two bytes sit right after the 4-byte header.
      EXPECT_EQ(toHex(block->substr(4, 2)), s.hex) << s.start;
    }
  }

  c.Start = "001";
  c.QueueIP = "10.0.0";
  const auto badIP = cmdQueueSira(c, kNow, "");
  ASSERT_FALSE(badIP);
  EXPECT_EQ(badIP.error().msg, "địa chỉ IP (hãng 2) không hợp lệ: 10.0.0");
  const auto textFirst = cmdQueueSira(c, kNow, Bytes(49, 'x'));  // the length is checked before the address
  ASSERT_FALSE(textFirst);
  EXPECT_TRUE(textFirst.error().msg.starts_with("văn bản"));
}

TEST(Sira, UploadSteps) {
  struct Case {
    Encoding kind;
    size_t steps;
  } cases[] = {{Cp1258, 3}, {Utf8, 3}, {Plain, 1}};
  for (const auto& cs : cases) {
    const Config c = siraConfig(cs.kind);
    const Result<Steps> steps = buildUpload(c, kNow, false);
    ASSERT_TRUE(steps) << steps.error().msg;
    ASSERT_EQ(steps->size(), cs.steps);
    if (cs.steps == 3) {
      EXPECT_EQ(testing_ticket::stepsText(Steps(steps->begin(), steps->begin() + 2)),
                "700 1b4e0300\n700 1f1b1fff150a\n");
    }
    EXPECT_EQ(steps->back().wait, milliseconds(800));
    // The last step is the block built from text2Bytes, sent with an 800 ms wait.
    EXPECT_EQ(steps->back().data, *cmdQueueSira(c, kNow, text2Bytes(c)));
  }
  const auto k0 = buildUpload(siraConfig(Cp1258), kNow, false);
  const auto k1 = buildUpload(siraConfig(Utf8), kNow, false);
  EXPECT_EQ(*k0, *k1);  // no UTF-8 table: UTF-8 is sent as code page 1258
}

TEST(Sira, UploadFailsWithNoSteps) {
  Config c = siraConfig();
  c.QueueIP = "255.255.255.255";
  const Result<Steps> steps = buildUpload(c, kNow, false);
  ASSERT_FALSE(steps);
  EXPECT_EQ(steps.error().msg, "địa chỉ IP (hãng 2) không được là 255.255.255.255");
}

TEST(Sira, TestPrintChecksNoProgrammeLimit) {
  Config c = siraConfig(Plain);
  // The 60-byte text, the bad address and a start above 65535 would each fail the upload, but the
  // test print accepts them.
  c.Text2 = std::string(60, 'x');
  c.QueueIP = "bad";
  c.Start = "99999";
  c.DateMode = DateShown::None;  // the test print always carries the date
  const Result<Steps> steps = buildUpload(c, kNow, true);
  ASSERT_TRUE(steps) << steps.error().msg;
  ASSERT_EQ(steps->size(), 1u);
  EXPECT_EQ(steps->back().wait, milliseconds(500));
  // The text is printed as is, the number appears exactly as typed, and the date follows from
  // kNow.
  EXPECT_EQ(toHex(steps->back().data),
            hx({"1b40 1b6131", toHex(std::string(60, 'x')).c_str(), "0a", "1b2148 1d2133", toHex("99999").c_str(), "0a",
                "1b2140", toHex("05/03/2025").c_str(), "0d0a", "1b6403 1d564200"}));
}

}  // namespace
}  // namespace qv
