#pragma once
// Vietnamese text as printer bytes in one of three encodings:
//   kind 0  code page 1258 (letters without a single byte become base letter
//           plus a combining tone byte)
//   kind 1  UTF-8, the text unchanged
//   kind 2  without diacritics (plain Latin letters)
// The tables are built once (thread-safe, on first use) and read-only
// afterwards; encodeVN keeps no state and may be called from any thread.
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "base/bytes.h"

namespace qv {

// Never fails. The text is composed (NFC, text/nfc.h) first, so decomposed
// and precomposed spellings give the same bytes; text already composed is
// encoded as it is. Kind 1 returns the composed text (bytes that are not
// valid UTF-8 copied unchanged). For other kinds, ASCII passes through,
// table letters and (kind 0) the five tone marks are converted, other
// combining marks (U+0300..U+036F) are dropped and everything else becomes
// '?'. Input that is not valid UTF-8 decodes byte by byte as U+FFFD, so it
// becomes '?' too. Control characters pass through: callers that send
// operator text remove them first (textOnly, base/utf8.h).
Bytes encodeVN(std::string_view text, std::int64_t kind);

// The conversion tables behind encodeVN.
struct VNTables {
  // The 134 precomposed Vietnamese letters: one byte, or base letter plus a
  // combining tone byte (1 or 2 bytes).
  std::unordered_map<char32_t, Bytes> cp1258Letters;
  // The five combining tone marks: U+0300 CC, U+0301 EC, U+0303 DE,
  // U+0309 D2, U+0323 F2.
  std::unordered_map<char32_t, char> cp1258Marks;
  // The same 134 letters, each to its plain ASCII letter (Đ to D, đ to d).
  std::unordered_map<char32_t, char> plainLetters;
};

// The tables, built on first use.
const VNTables& vnTables();

}  // namespace qv
