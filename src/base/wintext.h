#pragma once
// Text for Windows calls. The program keeps UTF-8 everywhere and converts only
// at the Windows boundary. Windows only.
#ifdef _WIN32
#include <string>
#include <string_view>

#include "base/error.h"

namespace qv {

// NUL-terminated UTF-16 copy: NUL characters are dropped first, bytes that are
// not valid UTF-8 become U+FFFD. c_str() is the pointer to pass.
std::wstring u16(std::string_view text);

// The UTF-16 code units without a terminator; an error when the text contains
// a NUL character.
Result<std::wstring> utf16(std::string_view text);

// UTF-8 of UTF-16 units up to the first NUL (unpaired surrogates become U+FFFD).
std::string fromWide(std::wstring_view text);

}  // namespace qv
#endif
