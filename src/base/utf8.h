#pragma once
// UTF-8 decoding shared by the encodings, the rasteriser and the Windows
// text conversions. Decoding follows one rule everywhere: a byte that does
// not start a valid, shortest-form sequence of a code point up to U+10FFFF
// (surrogates excluded) decodes as U+FFFD and advances by one byte.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at s[i] and advances i past it. Requires i < s.size().
char32_t nextCodePoint(std::string_view s, size_t& i);

// Appends the UTF-8 form of c (U+FFFD for surrogates and values past U+10FFFF).
void appendUtf8(std::string& out, char32_t c);

// The code points of s, one per character, with the decoding rule above.
std::vector<char32_t> codePoints(std::string_view s);

// UTF-16 code units of s (invalid bytes become U+FFFD), no terminator.
std::u16string toUtf16(std::string_view s);

// UTF-8 text of UTF-16 units; unpaired surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view s);

// s without its NUL characters. Printer text never carries them (the Model
// Pelo programme separates its fields with 00 bytes), and Windows text
// boxes cannot hold them.
std::string withoutNul(std::string_view s);

// s without its C0 control characters (U+0000..U+001F, NUL included) and
// DEL (U+007F). Operator text reaches the printer as text only: a control
// character in a pasted or hand-edited text would otherwise be a printer
// command (GS V cuts the paper, the vendor commands change the printer's
// settings). Bytes of other characters are never touched.
std::string textOnly(std::string_view s);

// True for the characters textOnly removes.
constexpr bool isControl(char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; }

}  // namespace qv
