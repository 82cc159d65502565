#include "text/vn.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>

#include "base/utf8.h"
#include "text/nfc.h"

namespace qv {

namespace {

// Windows-1258, bytes C0..FF: where its Vietnamese letters and its five
// combining tone marks live. Bytes below C0 hold no Vietnamese letter.
constexpr char32_t kCp1258High[64] = {
    0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x0300, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x0110, 0x00D1, 0x0309, 0x00D3, 0x00D4, 0x01A0, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x01AF, 0x0303, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0301, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x0111, 0x00F1, 0x0323, 0x00F3, 0x00F4, 0x01A1, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x01B0, 0x20AB, 0x00FF,  // F8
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

// The Windows-1258 byte of c, or -1 when the code page has none.
int cp1258Byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (int i = 0; i < 64; ++i)
    if (kCp1258High[i] == c) return 0xC0 + i;
  return -1;
}

VNTables buildTables() {
  VNTables t;
  for (char32_t mark : kToneMarks) t.cp1258Marks[mark] = static_cast<char>(cp1258Byte(mark));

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

  for (size_t i = 0; i < std::size(kPlainCodes); ++i) t.plainLetters[kPlainCodes[i]] = kPlainAscii[i];
  assert(t.cp1258Letters.size() == 134 && t.plainLetters.size() == 134 && t.cp1258Marks.size() == 5);
  return t;
}

}  // namespace

const VNTables& vnTables() {
  static const VNTables tables = buildTables();
  return tables;
}

Bytes encodeVN(std::string_view raw, std::int64_t kind) {
  // Decomposed letters are composed first, so that "e" + U+0302 + U+0323
  // becomes the table letter "ệ" instead of "e" with only its tone mark.
  const std::string text = nfc(raw);
  if (kind == 1) return text;
  const VNTables& t = vnTables();
  Bytes out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    if (kind == 0) {
      if (auto it = t.cp1258Letters.find(c); it != t.cp1258Letters.end()) {
        out += it->second;
        continue;
      }
      if (auto it = t.cp1258Marks.find(c); it != t.cp1258Marks.end()) {
        out += it->second;
        continue;
      }
    } else if (kind == 2) {
      if (auto it = t.plainLetters.find(c); it != t.plainLetters.end()) {
        out += it->second;
        continue;
      }
    }
    if (c >= 0x0300 && c <= 0x036F) continue;
    out += '?';
  }
  return out;
}

}  // namespace qv
