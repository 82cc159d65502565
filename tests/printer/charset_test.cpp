// The printer's character tables, checked against the platform's own code
// page 1258 converter (the C library's also composes tone marks) and the
// encoder of the programmes: text encoded for a table and printed through
// it must read back as the operator typed it.
#include "charset.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "cp1258_reference.h"
#include "helpers.h"
#include "stored.h"
#include "text/vn.h"

namespace qv::printer {
namespace {

using testing::send;
using testing::texts;

TEST(Charset, EveryByteDecodesAsThePlatformConverterDecodesIt) {
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;
    const char32_t mine = cp1258Char(static_cast<std::uint8_t>(b));
    if (b < 0x80) {
      EXPECT_EQ(mine, static_cast<char32_t>(b));
    } else if (const auto ref = qv::test::cp1258Decode(std::string(1, static_cast<char>(b)))) {
      EXPECT_EQ(*ref, std::u32string(1, mine)) << qv::test::cp1258Converter() << " " << std::hex << b;
    } else {
      EXPECT_EQ(mine, kReplacement) << std::hex << b;
    }
  }
}

// The programmes' encoder and the printer's table agree on the whole upper
// half: each character the code page holds, encoded alone on its line,
// prints as itself.
TEST(Charset, EveryCharacterOfTheCodePagePrintsBackAsItself) {
  std::string lines, want;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const auto c = qv::test::cp1258Decode(std::string(1, static_cast<char>(b)));
    if (!c) continue;
    std::string one;
    for (char32_t ch : *c) appendUtf8(one, ch);
    lines += encodeVN(one, Encoding::Cp1258) + "\n";
    want += one + "\n";
  }
  Printer p;
  send(p, testing::hx("1F 1B 6C 02 00 00 1F 1B 05 15 00 00") + lines + testing::hx("1D 56 00"));
  const auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(texts(slips[0]), want);
}

#ifndef _WIN32
// Every byte followed by each of the five tone bytes: composed exactly when
// the C library composes the pair into one letter.
TEST(Charset, ToneMarksComposeExactlyWhereTheCLibraryComposes) {
  int composed = 0;
  for (int b = 0x41; b < 0x100; ++b) {
    for (std::uint8_t mark : std::initializer_list<std::uint8_t>{0xCC, 0xEC, 0xDE, 0xD2, 0xF2}) {
      const std::u32string ref =
          qv::test::cp1258Decode(std::string{static_cast<char>(b), static_cast<char>(mark)}).value_or(U"");
      if (ref.empty()) continue;
      const char32_t mine = composeTone(cp1258Char(static_cast<std::uint8_t>(b)), cp1258Char(mark));
      // glibc also composes letters outside Vietnamese (Ñ from N + tilde, …);
      // the printer composes the Vietnamese vowels only.
      if (ref.size() == 1 && mine == 0) {
        const char32_t base = cp1258Char(static_cast<std::uint8_t>(b));
        EXPECT_EQ(std::u32string(U"AĂÂEÊIOÔƠUƯYaăâeêioôơuưy").find(base), std::u32string::npos)
            << "vowel " << std::hex << b << " + " << int(mark) << " not composed";
        continue;
      }
      if (ref.size() == 1) {
        EXPECT_EQ(mine, ref[0]) << std::hex << b << " + " << int(mark);
        ++composed;
      } else {
        EXPECT_EQ(mine, 0u) << std::hex << b << " + " << int(mark);
      }
    }
  }
  EXPECT_EQ(composed, 24 * 5);
}
#endif

// The operator's Vietnamese through encodeVN and the matching table of the
// printer: all 134 letters, upper and lower case, and decomposed input.
struct RoundTrip {
  const char* name;
  const char* setup;  // the set-up command that chooses the table
  Encoding kind;
  const char* text;
  const char* printed;
};

const char* const kAllLetters =
    "ÀÁÂÃÈÉÊÌÍÒÓÔÕÙÚÝàáâãèéêìíòóôõùúýĂăĐđĨĩŨũƠơƯư"
    "ẠạẢảẤấẦầẨẩẪẫẬậẮắẰằẲẳẴẵẶặẸẹẺẻẼẽẾếỀềỂểỄễỆệỈỉỊịỌọỎỏỐốỒồỔổỖỗỘộỚớỜờỞởỠỡỢợỤụỦủỨứỪừỬửỮữỰựỲỳỴỵỶỷỸỹ";

const RoundTrip kRoundTrips[] = {
    {"cp1258_all_letters", "1F 1B 6C 02 00 00 1F 1B 05 15 00 00", Encoding::Cp1258, kAllLetters, kAllLetters},
    {"utf8_all_letters", "1F 1B 6C 0A 00 00", Encoding::Utf8, kAllLetters, kAllLetters},
    {"cp1258_sira_table", "1B 4E 03 00 1F 1B 1F FF 15 0A", Encoding::Cp1258, "SỐ THỨ TỰ CỦA BẠN", "SỐ THỨ TỰ CỦA BẠN"},
    {"plain_in_any_table", "", Encoding::Plain, "Số thứ tự – Đà Nẵng", "So thu tu - Da Nang"},
    {"cp1258_signs_and_quotes", "1F 1B 6C 02 00 00 1F 1B 05 15 00 00", Encoding::Cp1258,
     "Phí khám: 50.000₫ – “Ưu tiên” …", "Phí khám: 50.000₫ – “Ưu tiên” …"},
    {"plain_stand_ins", "", Encoding::Plain, "Phí khám: 50.000₫ – “Ưu tiên” …", "Phi kham: 50.000d - \"Uu tien\" ..."},
    // e, U+0302, U+0301 is ế typed decomposed: the encoder composes it
    // first, so the printer shows ế in either table.
    {"cp1258_decomposed", "1F 1B 6C 02 00 00 1F 1B 05 15 00 00", Encoding::Cp1258, "e\xCC\x82\xCC\x81", "ế"},
    {"utf8_decomposed_composes", "1F 1B 6C 0A 00 00", Encoding::Utf8, "Vie\xCC\xA3\xCC\x82t", "Việt"},
};

class CharsetRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CharsetRoundTrip, PrintsWhatWasTyped) {
  const RoundTrip& c = GetParam();
  Printer p;
  send(p, testing::hx(c.setup));
  send(p, encodeVN(c.text, c.kind) + testing::hx("0A 1D 56 00"));
  const auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  // Long lines wrap at 48 characters; join them back.
  std::string printed = texts(slips[0]);
  std::erase(printed, '\n');
  EXPECT_EQ(printed, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Tables, CharsetRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Charset, PowerOnTablePrintsHighBytesAsQuestionMarks) {
  Printer p;
  send(p, Bytes("S\xF4\xEC \xC3\xA1 ok\n\x1D\x56\x00", 13));
  const auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(texts(slips[0]), "S?? ?? ok\n");
}

TEST(Charset, Utf8SequenceSplitAcrossPiecesStillDecodes) {
  Printer p;
  send(p, testing::hx("1F 1B 6C 0A 00 00"));
  // ố is E1 BB 91; every piece one byte.
  send(p, "S\xE1\xBB\x91" + testing::hx("0A 1D 56 00"), 1);
  const auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(texts(slips[0]), "Số\n");
}

}  // namespace
}  // namespace qv::printer
