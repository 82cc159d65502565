#pragma once
// The encodings of printer text, by the numbers the settings file and the
// command line give them.
#include <cstdint>

namespace qv {

// A number outside the three named encodings is kept as it is given (the
// settings file keeps what it holds); encodeVN then sends only its ASCII
// characters and '?' for the rest, and no set-up selects a table for it.
enum class Encoding : std::int64_t {
  Cp1258 = 0,  // code page 1258
  Utf8 = 1,    // UTF-8, the text unchanged
  Plain = 2,   // without diacritics: plain Latin letters and ASCII stand-ins
};

}  // namespace qv
