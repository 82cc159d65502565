/*
 * Tests the text-kind ticket body, which is built from short printer command sequences and
 * compared here as hex through toHex and hx from the fixtures, with kNow as the fixed clock. The
 * small builders come first: size and alignment commands, point-to-factor rounding, date text,
 * start-number digits, separator width and the back-feed command. textLine then combines them into
 * one encoded line. textParts splits a whole Config into the bytes sent before the printer's
 * number and the bytes sent after it.
 */
#include "ticket/text_body.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "text/vn.h"

namespace qv {
namespace {

using testing_ticket::blankConfig;
using testing_ticket::hx;
using testing_ticket::kNow;
using testing_ticket::makeLine;
using testing_ticket::textConfig;

// The ESC ! byte is 0x40 plain and 0x48 bold. A GS ! byte follows only when either factor exceeds
// 1, with width minus one in the high nibble and height minus one in the low: 2×1 gives 0x10, 1×8
// gives 0x07 and 4×4 gives 0x33. Factors are clamped first, so 0×9 and −5×100 both become 1×8 and
// give 0x07.
TEST(TextBody, EscSizeAddsGsOnlyWhenEnlarged) {
  struct Case {
    bool bold;
    std::int64_t w, h;
    const char* hex;
  } cases[] = {
      {false, 1, 1, "1b2140"},         {true, 1, 1, "1b2148"},        {true, 4, 4, "1b21481d2133"},
      {false, 2, 1, "1b21401d2110"},   {false, 1, 8, "1b21401d2107"}, {true, 8, 8, "1b21481d2177"},
      {true, 0, 9, "1b21481d2107"},  // factors clamp to 1..8
      {true, -5, 100, "1b21481d2107"},
  };
  for (const auto& c : cases) EXPECT_EQ(toHex(escSize(c.bold, c.w, c.h)), c.hex) << c.w << "x" << c.h;
  // The alignment value travels as its ASCII digit, so 0 becomes 0x30 and 2 becomes 0x32.
  EXPECT_EQ(toHex(escAlign(0)), "1b6130");
  EXPECT_EQ(toHex(escAlign(2)), "1b6132");
}

// Factors sizes the number like bold escSize. Double folds the size into the ESC ! byte alone:
// 0x48 at 1×1, plus 0x10 for any height above 1 and 0x20 for any width above 1, so 8×8 gives 0x78.
// Printer sends plain 0x40 with no GS !. Unknown method numbers such as 7 and −1 behave as
// Factors.
TEST(TextBody, NumSizeByMethod) {
  using enum NumberSize;
  struct Case {
    NumberSize method;
    std::int64_t w, h;
    const char* hex;
  } cases[] = {
      {Factors, 1, 1, "1b2148"},
      {Factors, 4, 4, "1b21481d2133"},
      {Factors, 8, 2, "1b21481d2171"},
      {Double, 1, 1, "1b2148"},
      {Double, 1, 3, "1b2158"},
      {Double, 2, 1, "1b2168"},
      {Double, 8, 8, "1b2178"},
      {Printer, 4, 4, "1b2140"},
      {NumberSize{7}, 4, 4, "1b21481d2133"},
      {NumberSize{-1}, 1, 2, "1b21481d2101"},
  };
  for (const auto& c : cases) {
    // Each case starts from textConfig, so only the method and the two factors differ between
    // cases.
    Config cfg = textConfig();
    cfg.NumMethod = c.method;
    cfg.NumW = c.w;
    cfg.NumH = c.h;
    EXPECT_EQ(toHex(numSize(cfg)), c.hex) << "method " << c.method << " " << c.w << "x" << c.h;
  }
}

// The cases pin the thresholds: up to 12.5 pt is factor 1, 13 to 16 pt is 2 and 22 pt is 3. The
// result is kept within 1..8, so 0 pt and negative sizes give 1, while 200 pt and 1e300 give 8.
TEST(TextBody, PtMulRoundsDotsToCharacterHeights) {
  struct Case {
    double pt;
    std::int64_t f;
  } cases[] = {
      {6, 1}, {10, 1}, {12.5, 1}, {13, 2}, {14, 2}, {16, 2}, {22, 3}, {200, 8}, {0, 1}, {-50, 1}, {1e300, 8},
  };
  for (const auto& c : cases) EXPECT_EQ(ptMul(c.pt), c.f) << c.pt;
  EXPECT_EQ(clamp8(0), 1);
  EXPECT_EQ(clamp8(9), 8);
  EXPECT_EQ(clamp8(5), 5);
}

// Date gives "Ngày dd/mm/yyyy". TimeAndDate puts hh:mm and two spaces first and writes "ngày" in
// lower case. None and an unknown value such as 3 give an empty string.
TEST(TextBody, DateText) {
  // This end-of-year time checks the two-digit fields, while kNow checks zero padding (05/03,
  // 09:07).
  const LocalTime late{2025, 12, 31, 23, 59, 0};
  EXPECT_EQ(dateText(DateShown::Date, kNow), "Ngày 05/03/2025");
  EXPECT_EQ(dateText(DateShown::TimeAndDate, kNow), "09:07  ngày 05/03/2025");
  EXPECT_EQ(dateText(DateShown::TimeAndDate, late), "23:59  ngày 31/12/2025");
  EXPECT_EQ(dateText(DateShown::None, kNow), "");
  EXPECT_EQ(dateText(DateShown{3}, kNow), "");
}

// digitsOnly keeps the ASCII digits in order and falls back to "001" when there are none.
// startNumber reads that digit string: leading zeros are allowed, as "00065535" gives 65535.
// Anything above 65535 is refused, including a 30-digit string.
TEST(TextBody, DigitsAndStartNumber) {
  struct Case {
    const char* start;
    const char* digits;
    int number;
  } cases[] = {
      {"001", "001", 1},
      {"A-015", "015", 15},
      {"ABC", "001", 1},
      {"", "001", 1},
      {"Số 1 2", "12", 12},
      {"٣", "001", 1},  // only ASCII digits count
      {"0", "0", 0},
      {"65535", "65535", 65535},
      {"00065535", "00065535", 65535},
      {"65536", "65536", -1},
      {"99999", "99999", -1},
      {"123456789012345678901234567890", "123456789012345678901234567890", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(digitsOnly(c.start), c.digits) << c.start;
    const auto n = startNumber(c.start);
    // A negative number in the table marks a case that startNumber must refuse.
    if (c.number < 0) {
      EXPECT_FALSE(n) << c.start;
    } else {
      // ASSERT ends the case before the empty optional would be dereferenced.
      ASSERT_TRUE(n) << c.start;
      EXPECT_EQ(*n, c.number) << c.start;
    }
  }
}

// The separator is centred, plain-sized dashes and a newline. The dash count is the smaller of
// SepLen and sepCols(Paper): 48 on 384-dot paper gives 30. Paper of 500 dots gives 46, the same as
// 576.
TEST(TextBody, SeparatorFitsThePaper) {
  struct Case {
    std::int64_t paper, len, dashes;
  } cases[] = {
      {384, 48, 30}, {576, 48, 46}, {384, 20, 20}, {576, 20, 20}, {576, 46, 46}, {500, 48, 46},
  };
  for (const auto& c : cases) {
    Config cfg = textConfig();
    cfg.Paper = c.paper;
    cfg.SepLen = c.len;
    EXPECT_EQ(textSep(cfg), "\x1B\x61\x31\x1B\x21\x40" + std::string(c.dashes, '-') + "\n") << c.paper << " " << c.len;
  }
  EXPECT_EQ(sepCols(384), 30);
  EXPECT_EQ(sepCols(576), 46);
}

// The millimetres become the command's count byte: EscK uses 8 per mm (6 mm gives 0x30) and EscE
// uses 4 per mm (6 mm gives 0x18). The byte is capped at 0xff: 32 mm with EscK and 64 mm with EscE
// would be 256. Zero or negative millimetres send nothing. An unknown command such as 5 behaves as
// EscK, and INT64_MAX still gives the capped 0xff.
TEST(TextBody, BackFeed) {
  using enum PullBack;
  struct Case {
    std::int64_t mm;
    PullBack cmd;
    const char* hex;
  } cases[] = {
      {6, EscK, "1b4b30"},
      {6, EscE, "1b6518"},
      {0, EscK, ""},
      {0, EscE, ""},
      {-2, EscK, ""},
      {30, EscK, "1b4bf0"},
      {30, EscE, "1b6578"},
      {32, EscK, "1b4bff"},
      {64, EscE, "1b65ff"},
      {2, PullBack{5}, "1b4b10"},
      {INT64_MAX, EscK, "1b4bff"},
  };
  for (const auto& c : cases) EXPECT_EQ(toHex(backFeed(c.mm, c.cmd)), c.hex) << c.mm << " mm, cmd " << c.cmd;
}

// A line is alignment, ESC ! with the bold flag, GS ! only when ptMul exceeds 1, the encoded text,
// then CR LF. The default first line at 16 pt is factor 2×2, so it gets 1d2111.
TEST(TextBody, TextLine) {
  Line l = defaultLine(0);  // "TÊN ĐƠN VỊ / CÔNG TY", 16 pt, bold, centred
  EXPECT_EQ(toHex(textLine(l, Encoding::Cp1258)),
            hx({"1b6131 1b2148 1d2111", toHex(encodeVN(l.Text, Encoding::Cp1258)).c_str(), "0d0a"}));
  // Pins the Cp1258 bytes of the default text, so a change in encodeVN shows up here as well.
  EXPECT_EQ(toHex(encodeVN(l.Text, Encoding::Cp1258)), "54ca4e20d0d54e205649f2202f2043d44e47205459");

  // At 12.5 pt the factor stays 1, so no GS ! is sent. At 13 pt it becomes 2×2 and 1d2111 appears.
  l = makeLine("  x ", 12.5, true, false, 2);
  EXPECT_EQ(toHex(textLine(l, Encoding::Plain)), hx({"1b6132 1b2140 20207820 0d0a"}));  // the text is sent untrimmed
  l.Pt = 13;
  EXPECT_EQ(toHex(textLine(l, Encoding::Plain)), hx({"1b6132 1b2140 1d2111 20207820 0d0a"}));

  // Text that is blank after trimming, including a lone no-break space, produces no bytes at all,
  // not even the alignment.
  for (const char* blank : {"", "   ", "\t\r\n", "\xC2\xA0"}) {
    l.Text = blank;
    EXPECT_EQ(textLine(l, Encoding::Cp1258), "") << toHex(blank);
  }
}

// Even with every line empty, the framing around the number is sent: before ends ready for the
// centred number, and after ends by going back to left alignment and plain size.
TEST(TextBody, NoTextAtAll) {
  const Config c = blankConfig();
  const TextParts p = textParts(c, Encoding::Cp1258, kNow);
  EXPECT_EQ(toHex(p.before), hx({"1b3302", "1b6131", "1b2140"}));
  EXPECT_EQ(toHex(p.after), hx({"1b3302 0a 1b32", "1b6131 1b2140", "1b6130 1b2140"}));
}

// A separator belongs to a side only when Sep is on and that side has text: Lines[1] feeds before
// and Lines[2] feeds after in these configs.
TEST(TextBody, SeparatorsFollowTheTextAboveAndBelow) {
  const std::string sep = hx({"1b6131 1b2140"}) + toHex(std::string(40, '-')) + "0a";
  struct Case {
    bool topText, bottomText;
  } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (const auto& cs : cases) {
    Config c = blankConfig();
    c.Lines[1].Text = cs.topText ? "A" : "";
    c.Lines[2].Text = cs.bottomText ? "B" : "";
    for (bool sepOn : {true, false}) {
      c.Sep = sepOn;
      const TextParts p = textParts(c, Encoding::Cp1258, kNow);
      EXPECT_EQ(toHex(p.before).find(sep) != std::string::npos, sepOn && cs.topText) << cs.topText << cs.bottomText;
      EXPECT_EQ(toHex(p.after).find(sep) != std::string::npos, sepOn && cs.bottomText) << cs.topText << cs.bottomText;
    }
  }
}

// Plain encoding drops the diacritics. The label at 11 pt and the 12 pt closing line stay at
// factor 1, so they have no GS !. Before ends with the 6 mm EscK back feed (1b4b30) and the 4×4
// Factors number size.
TEST(TextBody, DefaultTicketParts) {
  Config c = textConfig();
  c.NumMethod = NumberSize::Factors;
  c.BackMM = 6;
  const TextParts p = textParts(c, Encoding::Plain, kNow);
  const std::string sep = hx({"1b6131 1b2140"}) + toHex(std::string(40, '-')) + "0a";
  EXPECT_EQ(toHex(p.before),
            hx({"1b6131 1b2148 1d2111", toHex("TEN DON VI / CONG TY\r\n").c_str(),     // 16 pt bold
                "1b6131 1b2140", toHex("Dia chi: 123 Duong ABC, Quan 1\r\n").c_str(),  // 10 pt
                sep.c_str(), "1b6131 1b2148", toHex("SO THU TU CUA BAN\r\n").c_str(),  // the label, 11 pt bold
                "1b3302", "1b4b30", "1b6131", "1b21481d2133"}));
  EXPECT_EQ(toHex(p.after), hx({"1b3302 0a 1b32 1b6131 1b2140", toHex("09:07  ngay 05/03/2025\r\n").c_str(),
                                sep.c_str(), "1b6131 1b2140", toHex("Vui long cho den luot cua minh\r\n").c_str(),
                                "1b6131 1b2148", toHex("Xin cam on Quy khach!\r\n").c_str(),  // 12 pt bold: factor 1
                                "1b6130 1b2140"}));
}

// The label stays in before even with Top false, placed after the top lines, which keep their
// order. Bottom lines appear only in after, in order, and the label is not repeated there.
TEST(TextBody, LabelStaysAboveTheNumberAndLinesKeepTheirOrder) {
  Config c = blankConfig();
  c.Label.Text = "L";
  c.Label.Top = false;
  c.Lines[0] = makeLine("B1", 10, false);
  c.Lines[1] = makeLine("T1", 10, true);
  c.Lines[2] = makeLine("B2", 10, false);
  c.Lines[3] = makeLine("T2", 10, true);
  c.Sep = false;
  const TextParts p = textParts(c, Encoding::Cp1258, kNow);
  EXPECT_LT(p.before.find("T1"), p.before.find("T2"));
  EXPECT_LT(p.before.find("T2"), p.before.find("L\r\n"));
  EXPECT_EQ(p.after.find("L\r\n"), std::string::npos);
  EXPECT_LT(p.after.find("B1"), p.after.find("B2"));
  EXPECT_EQ(p.before.find("B1"), std::string::npos);
}

// The date line opens after. The substring length of prefix.size() + 34 covers the 17 Cp1258 bytes
// of "Ngày 05/03/2025\r\n", where à is a single byte 0xE0. Utf8 keeps the multi-byte form and
// Plain drops the accent.
TEST(TextBody, DateLineInEachEncoding) {
  Config c = blankConfig();
  c.DateMode = DateShown::Date;
  const std::string prefix = hx({"1b3302 0a 1b32 1b6131 1b2140"});
  EXPECT_EQ(toHex(textParts(c, Encoding::Cp1258, kNow).after).substr(0, prefix.size() + 34),
            prefix + toHex("Ng\xE0y 05/03/2025\r\n"));
  EXPECT_NE(toHex(textParts(c, Encoding::Utf8, kNow).after).find(toHex("Ngày 05/03/2025\r\n")), std::string::npos);
  EXPECT_NE(toHex(textParts(c, Encoding::Plain, kNow).after).find(toHex("Ngay 05/03/2025\r\n")), std::string::npos);
}

}  // namespace
}  // namespace qv
