#include "text/vn.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>

#include "base/utf8.h"
#include "text/nfc.h"
#include "text/words.h"

namespace qv {

namespace {

// Windows-1258, bytes 80..FF: the character of each byte, as the C
// library's CP1258 converter decodes it, or kUnassigned for the bytes the
// code page leaves empty. Bytes 00..7F are ASCII.
constexpr char32_t kUnassigned = 0;
constexpr std::size_t kUpperFirst = 0x80;
constexpr char32_t kCp1258Upper[128] = {
    0x20AC, kUnassigned, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,                           // 80
    0x02C6, 0x2030, kUnassigned, 0x2039, 0x0152, kUnassigned, kUnassigned, kUnassigned,            // 88
    kUnassigned, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,                           // 90
    0x02DC, 0x2122, kUnassigned, 0x203A, 0x0153, kUnassigned, kUnassigned, 0x0178,                 // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,                                // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,                                // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,                                // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,                                // B8
    0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x00C5, 0x00C6, 0x00C7,                                // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x0300, 0x00CD, 0x00CE, 0x00CF,                                // C8
    0x0110, 0x00D1, 0x0309, 0x00D3, 0x00D4, 0x01A0, 0x00D6, 0x00D7,                                // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x01AF, 0x0303, 0x00DF,                                // D8
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x00E5, 0x00E6, 0x00E7,                                // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0301, 0x00ED, 0x00EE, 0x00EF,                                // E8
    0x0111, 0x00F1, 0x0323, 0x00F3, 0x00F4, 0x01A1, 0x00F6, 0x00F7,                                // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x01B0, 0x20AB, 0x00FF,                                // F8
};

// The combining tone marks in the column order of kVowelRows.
constexpr char32_t kToneMarks[5] = {0x0300, 0x0301, 0x0303, 0x0309, 0x0323};

// Each vowel in its six forms: no tone, grave, acute, tilde, hook above,
// dot below.
constexpr std::string_view kVowelRows[] = {
    "AÀÁÃẢẠ", "ĂẰẮẴẲẶ", "ÂẦẤẪẨẬ", "EÈÉẼẺẸ", "ÊỀẾỄỂỆ", "IÌÍĨỈỊ", "OÒÓÕỎỌ", "ÔỒỐỖỔỘ",
    "ƠỜỚỠỞỢ", "UÙÚŨỦỤ", "ƯỪỨỮỬỰ", "YỲÝỸỶỴ", "aàáãảạ", "ăằắẵẳặ", "âầấẫẩậ", "eèéẽẻẹ",
    "êềếễểệ", "iìíĩỉị", "oòóõỏọ", "ôồốỗổộ", "ơờớỡởợ", "uùúũủụ", "ưừứữửự", "yỳýỹỷỵ",
};

// The plain letters, as two parallel arrays: every precomposed Vietnamese
// letter in ascending order, and its plain ASCII letter at the same index.
constexpr char32_t kPlainCodes[134] = {
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C8, 0x00C9, 0x00CA, 0x00CC, 0x00CD, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D9,
    0x00DA, 0x00DD, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E8, 0x00E9, 0x00EA, 0x00EC, 0x00ED, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F9, 0x00FA, 0x00FD, 0x0102, 0x0103, 0x0110, 0x0111, 0x0128, 0x0129, 0x0168, 0x0169, 0x01A0, 0x01A1,
    0x01AF, 0x01B0, 0x1EA0, 0x1EA1, 0x1EA2, 0x1EA3, 0x1EA4, 0x1EA5, 0x1EA6, 0x1EA7, 0x1EA8, 0x1EA9, 0x1EAA, 0x1EAB,
    0x1EAC, 0x1EAD, 0x1EAE, 0x1EAF, 0x1EB0, 0x1EB1, 0x1EB2, 0x1EB3, 0x1EB4, 0x1EB5, 0x1EB6, 0x1EB7, 0x1EB8, 0x1EB9,
    0x1EBA, 0x1EBB, 0x1EBC, 0x1EBD, 0x1EBE, 0x1EBF, 0x1EC0, 0x1EC1, 0x1EC2, 0x1EC3, 0x1EC4, 0x1EC5, 0x1EC6, 0x1EC7,
    0x1EC8, 0x1EC9, 0x1ECA, 0x1ECB, 0x1ECC, 0x1ECD, 0x1ECE, 0x1ECF, 0x1ED0, 0x1ED1, 0x1ED2, 0x1ED3, 0x1ED4, 0x1ED5,
    0x1ED6, 0x1ED7, 0x1ED8, 0x1ED9, 0x1EDA, 0x1EDB, 0x1EDC, 0x1EDD, 0x1EDE, 0x1EDF, 0x1EE0, 0x1EE1, 0x1EE2, 0x1EE3,
    0x1EE4, 0x1EE5, 0x1EE6, 0x1EE7, 0x1EE8, 0x1EE9, 0x1EEA, 0x1EEB, 0x1EEC, 0x1EED, 0x1EEE, 0x1EEF, 0x1EF0, 0x1EF1,
    0x1EF2, 0x1EF3, 0x1EF4, 0x1EF5, 0x1EF6, 0x1EF7, 0x1EF8, 0x1EF9,
};
constexpr std::string_view kPlainAscii =
    "AAAAEEEIIOOOOUUY"          // U+00C0..U+00DD
    "aaaaeeeiioooouuy"          // U+00E0..U+00FD
    "AaDdIiUuOoUu"              // Ă ă Đ đ Ĩ ĩ Ũ ũ Ơ ơ Ư ư
    "AaAaAaAaAaAaAaAaAaAaAaAa"  // U+1EA0..U+1EB7
    "EeEeEeEeEeEeEeEe"          // U+1EB8..U+1EC7
    "IiIi"                      // U+1EC8..U+1ECB
    "OoOoOoOoOoOoOoOoOoOoOoOo"  // U+1ECC..U+1EE3
    "UuUuUuUuUuUuUu"            // U+1EE4..U+1EF1
    "YyYyYyYy";                 // U+1EF2..U+1EF9
static_assert(kPlainAscii.size() == std::size(kPlainCodes));
static_assert(std::ranges::is_sorted(kPlainCodes));

// The ASCII stand-ins of the unaccented kind for what people paste from
// word processors and web pages: typographic dashes, quotes and bullets,
// currency and other signs, the letters of code page 1258 beyond Vietnamese
// (without their marks), and the invisible characters (an empty stand-in).
// White space has its own rule (a space); what is not here becomes '?'.
struct StandIn {
  char32_t c;
  std::string_view ascii;
};
constexpr StandIn kStandIns[] = {
    // Dashes, hyphens and the minus sign.
    {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "-"}, {0x2015, "-"}, {0x2212, "-"},
    // Quotation marks.
    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""}, {0x00AB, "\""}, {0x00BB, "\""},
    {0x2033, "\""}, {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x201B, "'"}, {0x2039, "'"}, {0x203A, "'"},
    {0x2032, "'"}, {0x00B4, "'"},
    // Ellipsis, bullets and dots, arrows.
    {0x2026, "..."}, {0x2022, "-"}, {0x00B7, "-"}, {0x2023, "-"}, {0x2043, "-"}, {0x2219, "-"}, {0x25CF, "-"},
    {0x25E6, "-"}, {0x2192, "->"}, {0x2190, "<-"},
    // Currency and other signs.
    {0x20AB, "d"}, {0x20AC, "EUR"}, {0x00A3, "GBP"}, {0x00A5, "JPY"}, {0x00A2, "c"}, {0x00A9, "(c)"},
    {0x00AE, "(R)"}, {0x2122, "(TM)"}, {0x00B0, "o"}, {0x00D7, "x"}, {0x00F7, "/"}, {0x00B1, "+/-"},
    {0x00BD, "1/2"}, {0x00BC, "1/4"}, {0x00BE, "3/4"}, {0x00B9, "1"}, {0x00B2, "2"}, {0x00B3, "3"},
    {0x00AA, "a"}, {0x00BA, "o"}, {0x00A6, "|"}, {0x00A1, "!"}, {0x2020, "+"}, {0x02C6, "^"}, {0x02DC, "~"},
    {0x00B5, "u"}, {0x0192, "f"},
    // The other letters of code page 1258.
    {0x00C4, "A"}, {0x00C5, "A"}, {0x00C6, "AE"}, {0x00C7, "C"}, {0x00CB, "E"}, {0x00CE, "I"}, {0x00CF, "I"},
    {0x00D1, "N"}, {0x00D6, "O"}, {0x00D8, "O"}, {0x00DB, "U"}, {0x00DC, "U"}, {0x00DF, "ss"}, {0x00E4, "a"},
    {0x00E5, "a"}, {0x00E6, "ae"}, {0x00E7, "c"}, {0x00EB, "e"}, {0x00EE, "i"}, {0x00EF, "i"}, {0x00F1, "n"},
    {0x00F6, "o"}, {0x00F8, "o"}, {0x00FB, "u"}, {0x00FC, "u"}, {0x00FF, "y"}, {0x0152, "OE"}, {0x0153, "oe"},
    {0x0178, "Y"},
    // Invisible: the soft hyphen, zero-width characters, the byte order mark.
    {0x00AD, ""}, {0x200B, ""}, {0x200C, ""}, {0x200D, ""}, {0x2060, ""}, {0xFEFF, ""},
};

// The Windows-1258 byte of c, or -1 when the code page has none.
int cp1258Byte(char32_t c) {
  if (c < kUpperFirst) return static_cast<int>(c);
  for (std::size_t i = 0; i < std::size(kCp1258Upper); ++i)
    if (kCp1258Upper[i] == c) return static_cast<int>(kUpperFirst + i);
  return -1;
}

VNTables buildTables() {
  VNTables t;
  // A letter the code page holds whole is that byte; any other is its
  // toneless letter followed by the combining tone byte. Every toneless
  // Vietnamese vowel has a single byte.
  for (std::string_view row : kVowelRows) {
    std::array<char32_t, 6> forms{};
    size_t pos = 0;
    for (char32_t& f : forms) f = nextCodePoint(row, pos);
    assert(pos == row.size());
    const int base = cp1258Byte(forms[0]);
    assert(base >= 0);
    if (forms[0] >= 0x80) t.cp1258Letters[forms[0]] = Bytes(1, static_cast<char>(base));
    for (int tone = 0; tone < 5; ++tone) {
      const char32_t letter = forms[tone + 1];
      const int whole = cp1258Byte(letter);
      Bytes bytes = whole >= 0 ? Bytes(1, static_cast<char>(whole)) : Bytes(1, static_cast<char>(base));
      if (whole < 0) bytes += static_cast<char>(cp1258Byte(kToneMarks[tone]));
      t.cp1258Letters[letter] = bytes;
    }
  }
  t.cp1258Letters[0x0110] = Bytes(1, static_cast<char>(cp1258Byte(0x0110)));
  t.cp1258Letters[0x0111] = Bytes(1, static_cast<char>(cp1258Byte(0x0111)));

  for (std::size_t i = 0; i < std::size(kCp1258Upper); ++i)
    if (kCp1258Upper[i] != kUnassigned) t.cp1258Upper[kCp1258Upper[i]] = static_cast<char>(kUpperFirst + i);
  for (size_t i = 0; i < std::size(kPlainCodes); ++i) t.plainLetters[kPlainCodes[i]] = kPlainAscii[i];
  for (const StandIn& s : kStandIns) t.plainStandIns[s.c] = s.ascii;
  assert(t.cp1258Letters.size() == 134 && t.plainLetters.size() == 134 && t.cp1258Upper.size() == 119);
  assert(t.plainStandIns.size() == std::size(kStandIns));
  return t;
}

bool isCombining(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// Appends c's entry in a table; false when the table has none.
template <class Table>
bool appendEntry(Bytes& out, const Table& table, char32_t c) {
  const auto it = table.find(c);
  if (it == table.end()) return false;
  out += it->second;
  return true;
}

// One character of Cp1258: the letter's bytes, else the code page's byte.
bool appendCp1258(Bytes& out, const VNTables& t, char32_t c) {
  return appendEntry(out, t.cp1258Letters, c) || appendEntry(out, t.cp1258Upper, c);
}

// One character of Plain: the plain letter, else its stand-in, else a
// space for white space.
bool appendPlain(Bytes& out, const VNTables& t, char32_t c) {
  if (appendEntry(out, t.plainLetters, c) || appendEntry(out, t.plainStandIns, c)) return true;
  if (!isSpace(c)) return false;
  out += ' ';
  return true;
}

}  // namespace

const VNTables& vnTables() {
  static const VNTables tables = buildTables();
  return tables;
}

Bytes encodeVN(std::string_view raw, Encoding kind) {
  // Decomposed letters are composed first, so that "e" + U+0302 + U+0323
  // becomes the table letter "ệ" instead of "e" with only its tone mark.
  const std::string text = nfc(raw);
  if (kind == Encoding::Utf8) return text;
  const VNTables& t = vnTables();
  Bytes out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    if (c < kUpperFirst) {
      out += static_cast<char>(c);
      continue;
    }
    if (kind == Encoding::Cp1258 && appendCp1258(out, t, c)) continue;
    if (kind == Encoding::Plain && appendPlain(out, t, c)) continue;
    if (isCombining(c)) continue;
    out += '?';
  }
  return out;
}

std::string printedVN(std::string_view text, Encoding kind) {
  const Bytes bytes = encodeVN(text, kind);
  if (kind != Encoding::Cp1258) return bytes;  // UTF-8 as composed, or ASCII
  std::string shown;
  shown.reserve(bytes.size() + bytes.size() / 2);
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    const char32_t c = u < kUpperFirst ? u : kCp1258Upper[u - kUpperFirst];
    appendUtf8(shown, u >= kUpperFirst && c == kUnassigned ? kReplacement : c);
  }
  // The printer puts each tone byte onto the letter before it.
  return nfc(shown);
}

}  // namespace qv
