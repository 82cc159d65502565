#pragma once
// Vietnamese text as printer bytes in one of three encodings (text/encoding.h):
//   Cp1258  code page 1258, whole: its letters, signs and punctuation (₫ – “ ”
//           … €), and Vietnamese letters without a single byte as base
//           letter plus a combining tone byte
//   Utf8    UTF-8, the text unchanged
//   Plain   without diacritics: plain Latin letters, and ASCII stand-ins for
//           typographic characters (– to -, “ to ", … to ..., ₫ to d)
// The tables are built once (thread-safe, on first use) and read-only
// afterwards; encodeVN keeps no state and may be called from any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/bytes.h"
#include "text/encoding.h"

namespace qv {

// Never fails. The text is composed (NFC, text/nfc.h) first, so decomposed
// and precomposed spellings give the same bytes; text already composed is
// encoded as it is. Utf8 returns the composed text (bytes that are not
// valid UTF-8 copied unchanged). For other kinds, ASCII passes through;
// under Cp1258 the table letters and every other character of the code
// page (the five combining tone marks included) become their bytes, as the
// C library's CP1258 converter writes them; under Plain the table letters
// become plain letters, the characters of plainStandIns their stand-ins and
// any other white space a space. Then, for every kind but Utf8, other combining
// marks (U+0300..U+036F) are dropped and everything else becomes '?'. Input
// that is not valid UTF-8 decodes byte by byte as U+FFFD, so it becomes '?'
// too. Control characters pass through: callers that send operator text
// remove them first (textOnly, base/utf8.h).
Bytes encodeVN(std::string_view text, Encoding kind);

// What a printer set to kind's character table prints for encodeVN(text,
// kind), as composed UTF-8: under Cp1258 the code page's characters with
// each tone byte put onto the letter before it, under Utf8 the composed
// text, under any other kind the ASCII bytes ('?' included). The preview
// draws printer text through this.
std::string printedVN(std::string_view text, Encoding kind);

// The conversion tables behind encodeVN.
struct VNTables {
  // The 134 precomposed Vietnamese letters: one byte, or base letter plus a
  // combining tone byte (1 or 2 bytes).
  std::unordered_map<char32_t, Bytes> cp1258Letters;
  // Every character of the code page's upper half (bytes 80..FF; 119 of
  // them, nine bytes are unassigned) to its byte, the five combining tone
  // marks included: U+0300 CC, U+0301 EC, U+0303 DE, U+0309 D2, U+0323 F2.
  std::unordered_map<char32_t, char> cp1258Upper;
  // The same 134 letters, each to its plain ASCII letter (Đ to D, đ to d).
  std::unordered_map<char32_t, char> plainLetters;
  // ASCII stand-ins of Plain (one or more characters, or none for the
  // invisible ones), for characters that are not table letters.
  std::unordered_map<char32_t, std::string_view> plainStandIns;
};

// The tables, built on first use.
const VNTables& vnTables();

}  // namespace qv
