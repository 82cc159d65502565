#include "charset.h"

#include <array>

namespace qv::printer {

const char* tableName(Table t) {
  switch (t) {
    case Table::Cp1258:
      return "CP1258";
    case Table::Utf8:
      return "UTF-8";
    case Table::Ascii:
      break;
  }
  return "ASCII";
}

namespace {

constexpr char32_t kNone = 0xFFFD;

// Bytes 80..9F of code page 1258; A0..FF follow Latin-1 except for the
// positions patched in cp1258Char.
constexpr std::array<char32_t, 32> kHigh80 = {
    0x20AC, kNone,  0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, kNone,  0x2039, 0x0152, kNone,  kNone,  kNone,   // 88
    kNone,  0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, kNone,  0x203A, 0x0153, kNone,  kNone,  0x0178,  // 98
};

// A vowel without tone and its five toned letters in the order grave,
// acute, tilde, hook above, dot below.
struct Toned {
  char32_t base;
  std::array<char32_t, 5> toned;
};

constexpr std::array<Toned, 24> kToned = {{
    {U'A', {U'À', U'Á', U'Ã', U'Ả', U'Ạ'}}, {U'a', {U'à', U'á', U'ã', U'ả', U'ạ'}},
    {U'Ă', {U'Ằ', U'Ắ', U'Ẵ', U'Ẳ', U'Ặ'}}, {U'ă', {U'ằ', U'ắ', U'ẵ', U'ẳ', U'ặ'}},
    {U'Â', {U'Ầ', U'Ấ', U'Ẫ', U'Ẩ', U'Ậ'}}, {U'â', {U'ầ', U'ấ', U'ẫ', U'ẩ', U'ậ'}},
    {U'E', {U'È', U'É', U'Ẽ', U'Ẻ', U'Ẹ'}}, {U'e', {U'è', U'é', U'ẽ', U'ẻ', U'ẹ'}},
    {U'Ê', {U'Ề', U'Ế', U'Ễ', U'Ể', U'Ệ'}}, {U'ê', {U'ề', U'ế', U'ễ', U'ể', U'ệ'}},
    {U'I', {U'Ì', U'Í', U'Ĩ', U'Ỉ', U'Ị'}}, {U'i', {U'ì', U'í', U'ĩ', U'ỉ', U'ị'}},
    {U'O', {U'Ò', U'Ó', U'Õ', U'Ỏ', U'Ọ'}}, {U'o', {U'ò', U'ó', U'õ', U'ỏ', U'ọ'}},
    {U'Ô', {U'Ồ', U'Ố', U'Ỗ', U'Ổ', U'Ộ'}}, {U'ô', {U'ồ', U'ố', U'ỗ', U'ổ', U'ộ'}},
    {U'Ơ', {U'Ờ', U'Ớ', U'Ỡ', U'Ở', U'Ợ'}}, {U'ơ', {U'ờ', U'ớ', U'ỡ', U'ở', U'ợ'}},
    {U'U', {U'Ù', U'Ú', U'Ũ', U'Ủ', U'Ụ'}}, {U'u', {U'ù', U'ú', U'ũ', U'ủ', U'ụ'}},
    {U'Ư', {U'Ừ', U'Ứ', U'Ữ', U'Ử', U'Ự'}}, {U'ư', {U'ừ', U'ứ', U'ữ', U'ử', U'ự'}},
    {U'Y', {U'Ỳ', U'Ý', U'Ỹ', U'Ỷ', U'Ỵ'}}, {U'y', {U'ỳ', U'ý', U'ỹ', U'ỷ', U'ỵ'}},
}};

int toneIndex(char32_t mark) {
  switch (mark) {
    case 0x0300:
      return 0;
    case 0x0301:
      return 1;
    case 0x0303:
      return 2;
    case 0x0309:
      return 3;
    case 0x0323:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

char32_t cp1258Char(std::uint8_t b) {
  if (b < 0x80) return b;
  if (b < 0xA0) return kHigh80[b - 0x80];
  switch (b) {
    case 0xC3:
      return 0x0102;  // Ă
    case 0xCC:
      return 0x0300;  // combining grave
    case 0xD0:
      return 0x0110;  // Đ
    case 0xD2:
      return 0x0309;  // combining hook above
    case 0xD5:
      return 0x01A0;  // Ơ
    case 0xDD:
      return 0x01AF;  // Ư
    case 0xDE:
      return 0x0303;  // combining tilde
    case 0xE3:
      return 0x0103;  // ă
    case 0xEC:
      return 0x0301;  // combining acute
    case 0xF0:
      return 0x0111;  // đ
    case 0xF2:
      return 0x0323;  // combining dot below
    case 0xF5:
      return 0x01A1;  // ơ
    case 0xFD:
      return 0x01B0;  // ư
    case 0xFE:
      return 0x20AB;  // ₫
    default:
      return b;  // as in Latin-1
  }
}

char32_t composeTone(char32_t base, char32_t mark) {
  const int t = toneIndex(mark);
  if (t < 0) return 0;
  for (const Toned& v : kToned)
    if (v.base == base) return v.toned[t];
  return 0;
}

}  // namespace qv::printer
