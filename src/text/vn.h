#pragma once
// Vietnamese text as printer bytes in one of three encodings:
//   kind 0  code page 1258 (letters without a single byte become base letter
//           plus a combining tone byte)
//   kind 1  UTF-8, the text unchanged
//   kind 2  without diacritics (plain Latin letters)
// The tables are built once and read-only afterwards; encodeVN keeps no state
// and may be called from any thread.
#include <cstdint>
#include <string_view>

#include "base/bytes.h"

namespace qv {

// Never fails. For kinds other than 1, ASCII passes through, table letters
// and (kind 0) the five tone marks are converted, other combining marks
// (U+0300..U+036F) are dropped and everything else becomes '?'.
Bytes encodeVN(std::string_view text, std::int64_t kind);

}  // namespace qv
