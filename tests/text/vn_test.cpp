#include "text/vn.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/hex.h"
#include "base/utf8.h"
#include "cp1258_reference.h"
#include "text/words.h"

namespace qv {
namespace {

using enum Encoding;

struct Letter {
  const char* utf8;
  const char* cp1258;  // hex
  char plain;
};

// Every precomposed Vietnamese letter with its code page 1258 bytes and its
// plain letter, row by row: no tone (when not ASCII), grave, acute, tilde,
// hook above, dot below.
const Letter kLetters[] = {
    {"À", "c0", 'A'},   {"Á", "c1", 'A'},   {"Ã", "41de", 'A'}, {"Ả", "41d2", 'A'}, {"Ạ", "41f2", 'A'},
    {"Ă", "c3", 'A'},   {"Ằ", "c3cc", 'A'}, {"Ắ", "c3ec", 'A'}, {"Ẵ", "c3de", 'A'}, {"Ẳ", "c3d2", 'A'},
    {"Ặ", "c3f2", 'A'}, {"Â", "c2", 'A'},   {"Ầ", "c2cc", 'A'}, {"Ấ", "c2ec", 'A'}, {"Ẫ", "c2de", 'A'},
    {"Ẩ", "c2d2", 'A'}, {"Ậ", "c2f2", 'A'}, {"È", "c8", 'E'},   {"É", "c9", 'E'},   {"Ẽ", "45de", 'E'},
    {"Ẻ", "45d2", 'E'}, {"Ẹ", "45f2", 'E'}, {"Ê", "ca", 'E'},   {"Ề", "cacc", 'E'}, {"Ế", "caec", 'E'},
    {"Ễ", "cade", 'E'}, {"Ể", "cad2", 'E'}, {"Ệ", "caf2", 'E'}, {"Ì", "49cc", 'I'}, {"Í", "cd", 'I'},
    {"Ĩ", "49de", 'I'}, {"Ỉ", "49d2", 'I'}, {"Ị", "49f2", 'I'}, {"Ò", "4fcc", 'O'}, {"Ó", "d3", 'O'},
    {"Õ", "4fde", 'O'}, {"Ỏ", "4fd2", 'O'}, {"Ọ", "4ff2", 'O'}, {"Ô", "d4", 'O'},   {"Ồ", "d4cc", 'O'},
    {"Ố", "d4ec", 'O'}, {"Ỗ", "d4de", 'O'}, {"Ổ", "d4d2", 'O'}, {"Ộ", "d4f2", 'O'}, {"Ơ", "d5", 'O'},
    {"Ờ", "d5cc", 'O'}, {"Ớ", "d5ec", 'O'}, {"Ỡ", "d5de", 'O'}, {"Ở", "d5d2", 'O'}, {"Ợ", "d5f2", 'O'},
    {"Ù", "d9", 'U'},   {"Ú", "da", 'U'},   {"Ũ", "55de", 'U'}, {"Ủ", "55d2", 'U'}, {"Ụ", "55f2", 'U'},
    {"Ư", "dd", 'U'},   {"Ừ", "ddcc", 'U'}, {"Ứ", "ddec", 'U'}, {"Ữ", "ddde", 'U'}, {"Ử", "ddd2", 'U'},
    {"Ự", "ddf2", 'U'}, {"Ỳ", "59cc", 'Y'}, {"Ý", "59ec", 'Y'}, {"Ỹ", "59de", 'Y'}, {"Ỷ", "59d2", 'Y'},
    {"Ỵ", "59f2", 'Y'}, {"à", "e0", 'a'},   {"á", "e1", 'a'},   {"ã", "61de", 'a'}, {"ả", "61d2", 'a'},
    {"ạ", "61f2", 'a'}, {"ă", "e3", 'a'},   {"ằ", "e3cc", 'a'}, {"ắ", "e3ec", 'a'}, {"ẵ", "e3de", 'a'},
    {"ẳ", "e3d2", 'a'}, {"ặ", "e3f2", 'a'}, {"â", "e2", 'a'},   {"ầ", "e2cc", 'a'}, {"ấ", "e2ec", 'a'},
    {"ẫ", "e2de", 'a'}, {"ẩ", "e2d2", 'a'}, {"ậ", "e2f2", 'a'}, {"è", "e8", 'e'},   {"é", "e9", 'e'},
    {"ẽ", "65de", 'e'}, {"ẻ", "65d2", 'e'}, {"ẹ", "65f2", 'e'}, {"ê", "ea", 'e'},   {"ề", "eacc", 'e'},
    {"ế", "eaec", 'e'}, {"ễ", "eade", 'e'}, {"ể", "ead2", 'e'}, {"ệ", "eaf2", 'e'}, {"ì", "69cc", 'i'},
    {"í", "ed", 'i'},   {"ĩ", "69de", 'i'}, {"ỉ", "69d2", 'i'}, {"ị", "69f2", 'i'}, {"ò", "6fcc", 'o'},
    {"ó", "f3", 'o'},   {"õ", "6fde", 'o'}, {"ỏ", "6fd2", 'o'}, {"ọ", "6ff2", 'o'}, {"ô", "f4", 'o'},
    {"ồ", "f4cc", 'o'}, {"ố", "f4ec", 'o'}, {"ỗ", "f4de", 'o'}, {"ổ", "f4d2", 'o'}, {"ộ", "f4f2", 'o'},
    {"ơ", "f5", 'o'},   {"ờ", "f5cc", 'o'}, {"ớ", "f5ec", 'o'}, {"ỡ", "f5de", 'o'}, {"ở", "f5d2", 'o'},
    {"ợ", "f5f2", 'o'}, {"ù", "f9", 'u'},   {"ú", "fa", 'u'},   {"ũ", "75de", 'u'}, {"ủ", "75d2", 'u'},
    {"ụ", "75f2", 'u'}, {"ư", "fd", 'u'},   {"ừ", "fdcc", 'u'}, {"ứ", "fdec", 'u'}, {"ữ", "fdde", 'u'},
    {"ử", "fdd2", 'u'}, {"ự", "fdf2", 'u'}, {"ỳ", "79cc", 'y'}, {"ý", "79ec", 'y'}, {"ỹ", "79de", 'y'},
    {"ỷ", "79d2", 'y'}, {"ỵ", "79f2", 'y'}, {"Đ", "d0", 'D'},   {"đ", "f0", 'd'},
};

TEST(VNTables, HoldExactlyTheVietnameseLetters) {
  const VNTables& t = vnTables();
  ASSERT_EQ(std::size(kLetters), 134u);
  EXPECT_EQ(t.cp1258Letters.size(), 134u);
  EXPECT_EQ(t.plainLetters.size(), 134u);
  for (const Letter& l : kLetters) {
    const std::vector<char32_t> cp = codePoints(l.utf8);
    ASSERT_EQ(cp.size(), 1u) << l.utf8;
    const auto it = t.cp1258Letters.find(cp[0]);
    ASSERT_NE(it, t.cp1258Letters.end()) << l.utf8;
    EXPECT_EQ(toHex(it->second), l.cp1258) << l.utf8;
    const auto plain = t.plainLetters.find(cp[0]);
    ASSERT_NE(plain, t.plainLetters.end()) << l.utf8;
    EXPECT_EQ(plain->second, l.plain) << l.utf8;
    EXPECT_EQ(toHex(encodeVN(l.utf8, Cp1258)), l.cp1258) << l.utf8;
    EXPECT_EQ(encodeVN(l.utf8, Plain), std::string(1, l.plain)) << l.utf8;
  }
}

TEST(VNTables, CoverTheListedCodePointRanges) {
  std::set<char32_t> want;
  for (char32_t c : {0xC0, 0xC1, 0xC2, 0xC3, 0xC8, 0xC9, 0xCA, 0xCC, 0xCD, 0xD2, 0xD3, 0xD4, 0xD5, 0xD9, 0xDA, 0xDD}) {
    want.insert(c);
    want.insert(c + 0x20);
  }
  for (char32_t c : {0x102, 0x103, 0x110, 0x111, 0x128, 0x129, 0x168, 0x169, 0x1A0, 0x1A1, 0x1AF, 0x1B0})
    want.insert(c);
  for (char32_t c = 0x1EA0; c <= 0x1EF9; ++c) want.insert(c);
  std::set<char32_t> have;
  for (const auto& [c, bytes] : vnTables().cp1258Letters) have.insert(c);
  EXPECT_EQ(have, want);
}

TEST(VNTables, TheFiveToneMarksAreBytesOfTheUpperHalf) {
  const VNTables& t = vnTables();
  const std::pair<char32_t, unsigned char> marks[] = {
      {0x0300, 0xCC}, {0x0301, 0xEC}, {0x0303, 0xDE}, {0x0309, 0xD2}, {0x0323, 0xF2}};
  EXPECT_EQ(t.cp1258Upper.size(), 119u);
  for (auto [c, b] : marks) {
    ASSERT_TRUE(t.cp1258Upper.contains(c)) << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_EQ(static_cast<unsigned char>(t.cp1258Upper.at(c)), b) << std::hex << static_cast<std::uint32_t>(c);
  }
}

std::string utf8Of(char32_t c) {
  std::string s;
  appendUtf8(s, c);
  return s;
}

// The canonical decomposition of s (NFD), by the normalisation library
// itself rather than by the encoder's composing step.
std::string decomposed(const std::string& s) {
  utf8proc_uint8_t* raw = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()), static_cast<utf8proc_ssize_t>(s.size()),
                   &raw, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(raw, &std::free);
  return n < 0 ? std::string() : std::string(reinterpret_cast<const char*>(raw), static_cast<size_t>(n));
}

// Every character that the code page maps into bytes 80..FF is written as
// the platform's own converter writes it, spelled precomposed or
// decomposed; the nine bytes it leaves unassigned are never written.
TEST(Cp1258Upper, EveryCharacterAsThePlatformConverterWritesIt) {
  int assigned = 0, decomposable = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::optional<std::u32string> c = test::cp1258Decode(byte);
    const std::string at = test::cp1258Converter() + std::string(" byte ") + toHex(byte);
    if (!c) {
      for (const auto& [ch, written] : vnTables().cp1258Upper) EXPECT_NE(static_cast<unsigned char>(written), b) << at;
      continue;
    }
    ++assigned;
    ASSERT_EQ(c->size(), 1u) << at;
    const std::string text = utf8Of(c->front());
    const std::optional<std::string> want = test::cp1258Encode(text);
    ASSERT_TRUE(want.has_value()) << at;
    EXPECT_EQ(toHex(encodeVN(text, Cp1258)), toHex(*want)) << at;
    if (const std::string nfd = decomposed(text); nfd != text) {
      ++decomposable;
      EXPECT_EQ(toHex(encodeVN(nfd, Cp1258)), toHex(*want)) << at << " spelled " << toHex(nfd);
    }
  }
  EXPECT_EQ(assigned, 119);
  EXPECT_EQ(decomposable, 50);
}

// What the printer prints for Cp1258 is the text itself, for every
// character of the code page and every Vietnamese letter.
TEST(PrintedVN, CodePageTextPrintsAsTyped) {
  std::string all;
  for (const auto& [c, byte] : vnTables().cp1258Upper)
    if (c < 0x0300 || c > 0x036F) all += utf8Of(c) + " ";
  for (const auto& [c, bytes] : vnTables().cp1258Letters) all += utf8Of(c);
  EXPECT_EQ(printedVN(all, Cp1258), all);
  EXPECT_EQ(printedVN("a😀–b", Cp1258), "a?–b");
  EXPECT_EQ(printedVN(std::string("a\0b", 3), Cp1258), std::string("a\0b", 3));
  EXPECT_EQ(printedVN("Số “1” e\xCC\x82\xCC\x81", Plain), "So \"1\" e");
  EXPECT_EQ(printedVN("Số e\xCC\x82\xCC\x81", Utf8), "Số ế");
}

// Each vowel family as it decomposes: base letter, the mark that makes the
// family (breve, circumflex, horn or none), and its six precomposed forms in
// the tone order below.
struct Family {
  const char* base;
  const char* mark;
  const char* forms;
};
const Family kFamilies[] = {
    {"A", "", "AÀÁÃẢẠ"}, {"A", "\u0306", "ĂẰẮẴẲẶ"}, {"A", "\u0302", "ÂẦẤẪẨẬ"}, {"E", "", "EÈÉẼẺẸ"},
    {"E", "\u0302", "ÊỀẾỄỂỆ"}, {"I", "", "IÌÍĨỈỊ"}, {"O", "", "OÒÓÕỎỌ"}, {"O", "\u0302", "ÔỒỐỖỔỘ"},
    {"O", "\u031B", "ƠỜỚỠỞỢ"}, {"U", "", "UÙÚŨỦỤ"}, {"U", "\u031B", "ƯỪỨỮỬỰ"}, {"Y", "", "YỲÝỸỶỴ"},
    {"a", "", "aàáãảạ"}, {"a", "\u0306", "ăằắẵẳặ"}, {"a", "\u0302", "âầấẫẩậ"}, {"e", "", "eèéẽẻẹ"},
    {"e", "\u0302", "êềếễểệ"}, {"i", "", "iìíĩỉị"}, {"o", "", "oòóõỏọ"}, {"o", "\u0302", "ôồốỗổộ"},
    {"o", "\u031B", "ơờớỡởợ"}, {"u", "", "uùúũủụ"}, {"u", "\u031B", "ưừứữửự"}, {"y", "", "yỳýỹỷỵ"},
};
const char* const kTones[] = {"", "\u0300", "\u0301", "\u0303", "\u0309", "\u0323"};

// The 132 accented vowels, each spelled decomposed, give the bytes of the
// precomposed letter in every kind. Marks of different classes may stand in
// either order (the dot below before or after the circumflex, the horn
// before or after the tone): both spellings are tried. (Đ and đ have no
// decomposition.)
TEST(EncodeVNDecomposed, EveryLetterInEveryKind) {
  int letters = 0;
  for (const Family& f : kFamilies) {
    const std::vector<char32_t> forms = codePoints(f.forms);
    ASSERT_EQ(forms.size(), 6u) << f.forms;
    for (int tone = 0; tone < 6; ++tone) {
      std::string composed;
      appendUtf8(composed, forms[static_cast<size_t>(tone)]);
      if (composed == f.base) continue;  // a plain ASCII vowel
      ++letters;
      std::vector<std::string> spellings{std::string(f.base) + f.mark + kTones[tone]};
      // Two marks above the letter are not interchangeable (à with a breve
      // is not ằ); a horn or a dot below may go either side of the other.
      const bool bothAbove = *f.mark != '\0' && std::string_view(f.mark) != "\u031B" && tone != 5;
      if (!bothAbove) spellings.push_back(std::string(f.base) + kTones[tone] + f.mark);
      for (const std::string& decomposed : spellings)
        for (Encoding kind : {Cp1258, Utf8, Plain})
          EXPECT_EQ(toHex(encodeVN(decomposed, kind)), toHex(encodeVN(composed, kind)))
              << composed << " kind " << static_cast<int>(kind) << " spelled " << toHex(decomposed);
    }
  }
  EXPECT_EQ(letters, 132);
}

struct Case {
  const char* name;
  std::string text;
  Encoding kind;
  const char* hex;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class EncodeVN : public testing::TestWithParam<Case> {};

TEST_P(EncodeVN, Bytes) { EXPECT_EQ(toHex(encodeVN(GetParam().text, GetParam().kind)), GetParam().hex); }

const Case kCases[] = {
    {"So_cp1258", "Số", Cp1258, "53f4ec"},
    {"So_plain", "Số", Plain, "536f"},
    {"So_utf8", "Số", Utf8, "53e1bb91"},
    {"Da_cp1258", "Đà", Cp1258, "d0e0"},
    {"Da_plain", "Đà", Plain, "4461"},
    {"EnDash_cp1258", "a–b", Cp1258, "619662"},
    {"EnDash_plain", "a–b", Plain, "612d62"},
    {"LatinOfTheCodePage", "éçñ", Cp1258, "e9e7f1"},
    {"LatinOfTheCodePage_plain", "éçñ", Plain, "65636e"},
    {"NotInTheCodePage", "ŁĀ\u2212\u2009", Cp1258, "3f3f3f3f"},
    {"NoStandIn", "§¶‰ŁĀ", Plain, "3f3f3f3f3f"},
    // The clinic line pasted from a word processor.
    {"PricePasted_cp1258", "Phí khám: 50.000₫ – “Ưu tiên”", Cp1258,
     "5068ed206b68e16d3a2035302e303030fe20962093dd75207469ea6e94"},
    {"PricePasted_plain", "Phí khám: 50.000₫ – “Ưu tiên”", Plain,
     "506869206b68616d3a2035302e30303064202d20225575207469656e22"},
    {"Empty0", "", Cp1258, ""},
    {"Empty1", "", Utf8, ""},
    {"Empty2", "", Plain, ""},
    {"InvalidLeadByte0",
     "\xE1"
     "A",
     Cp1258, "3f41"},
    {"InvalidLeadByte2",
     "\xE1"
     "A",
     Plain, "3f41"},
    {"InvalidCopiedUnderUtf8",
     "\xE1"
     "A\xFF",
     Utf8, "e141ff"},
    {"TruncatedSequenceAtEnd", "A\xE1\xBB", Cp1258, "413f3f"},
    {"OverlongSlash", "\xC0\xAF", Cp1258, "3f3f"},
    {"AsciiControlsPass", std::string("\0\r\n\x7F", 4), Cp1258, "000d0a7f"},
    // Decomposed letters are composed first: e + circumflex + acute is the
    // table letter ế, not e with its tone mark alone.
    {"DecomposedComposed", "e\xCC\x82\xCC\x81", Cp1258, "eaec"},
    {"DecomposedBreveAndDot", "a\xCC\x86\xCC\xA3", Cp1258, "e3f2"},
    {"DecomposedHorn", "o\xCC\x9B\xCC\x80", Cp1258, "f5cc"},
    {"DecomposedPlain", "e\xCC\x82\xCC\x81", Plain, "65"},
    {"DecomposedUtf8", "e\xCC\x82\xCC\x81", Utf8, "e1babf"},
    // The example of a macOS file: "Việt" with its marks in the order typed.
    {"DecomposedViet", "Vie\xCC\x82\xCC\xA3t", Cp1258, "5669eaf274"},
    {"DecomposedVietUtf8", "Vie\xCC\x82\xCC\xA3t", Utf8, "5669e1bb8774"},
    // Nothing composes across a byte that is not UTF-8; under UTF-8 the
    // bytes stay as they came.
    {"NoCompositionAcrossInvalidByte", "e\xFF\xCC\x81", Cp1258, "653fec"},
    {"InvalidByteBeforeMarkCopied", "e\xFF\xCC\x81", Utf8, "65ffcc81"},
    {"LastCombiningMarkDropped", "a\xCD\xAF", Cp1258, "61"},
    {"PastCombiningBlock", "a\xCD\xB0", Cp1258, "613f"},
    {"Emoji", "\xF0\x9F\x98\x80", Cp1258, "3f"},
    {"UnknownKindKeepsAscii", "Số e\xCC\x81 e", Encoding{7}, "533f203f2065"},
    {"NegativeKind", "Đ", Encoding{-1}, "3f"},
    {"Sentence", "Xin cảm ơn Quý khách!", Cp1258, "58696e206361d26d20f56e20517579ec206b68e1636821"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EncodeVN, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Plain writes ASCII stand-ins for what people paste from word processors.
struct StandInCase {
  const char* text;
  const char* plain;
};

const StandInCase kStandInCases[] = {
    {"a – b — c ‒ d − e ‐ f", "a - b - c - d - e - f"},
    {"“Ưu tiên” „x“ «y» ″", "\"Uu tien\" \"x\" \"y\" \""},
    {"‘a’ ‚b‘ ‹c› ′ ´", "'a' 'b' 'c' ' '"},
    {"Chờ…", "Cho..."},
    {"• Khám · Xét nghiệm", "- Kham - Xet nghiem"},
    {"50.000₫ 5€ 5£ 5¥ 5¢", "50.000d 5EUR 5GBP 5JPY 5c"},
    {"© ® ™", "(c) (R) (TM)"},
    {"37°C 2×3 6÷2 ±1", "37oC 2x3 6/2 +/-1"},
    {"½ ¼ ¾ x² ¹ ³ 1ª 2º", "1/2 1/4 3/4 x2 1 3 1a 2o"},
    {"Tầng 2 → Phòng 5 ← ra", "Tang 2 -> Phong 5 <- ra"},
    {"a\u00A0b\u2009c\u202Fd\u3000e\u2007f", "a b c d e f"},
    {"mềm\u00ADmại\u200B\u200C\u200D\u2060\uFEFF!", "memmai!"},
    {"Ñandú Ærø ßüÿ Œuf Ÿ ç", "Nandu AEro ssuy OEuf Y c"},
    {"§ ¶ ‰ ¤ ‡ ¿", "? ? ? ? ? ?"},
};

TEST(EncodeVNPlain, StandIns) {
  for (const StandInCase& c : kStandInCases) {
    EXPECT_EQ(encodeVN(c.text, Plain), c.plain) << c.text;
    // Spelled decomposed, the same.
    EXPECT_EQ(encodeVN(decomposed(c.text), Plain), c.plain) << c.text;
  }
}

// The stand-ins are printable ASCII, for characters that are neither
// ASCII, nor table letters, nor white space (those have rules of their own).
TEST(EncodeVNPlain, StandInTableIsPrintableAsciiForOtherCharacters) {
  const VNTables& t = vnTables();
  for (const auto& [c, ascii] : t.plainStandIns) {
    EXPECT_GE(c, 0x80u) << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_FALSE(t.plainLetters.contains(c)) << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_FALSE(isSpace(c)) << std::hex << static_cast<std::uint32_t>(c);
    for (char ch : ascii) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << std::hex << static_cast<std::uint32_t>(c);
  }
}

// Text without any of the new characters keeps its bytes: ASCII and every
// Vietnamese letter in one string, under Cp1258 and Plain.
TEST(EncodeVN, AsciiAndLettersKeepTheirBytes) {
  std::string text, cp1258, plain;
  for (char ch = 0x20; ch < 0x7F; ++ch) text += ch;
  cp1258 = toHex(text);
  plain = text;
  for (const Letter& l : kLetters) {
    text += l.utf8;
    cp1258 += l.cp1258;
    plain += l.plain;
  }
  EXPECT_EQ(toHex(encodeVN(text, Cp1258)), cp1258);
  EXPECT_EQ(encodeVN(text, Plain), plain);
}

}  // namespace
}  // namespace qv
