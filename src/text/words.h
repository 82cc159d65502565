#pragma once
// White space in operator text: the Unicode White_Space characters (ASCII
// blanks and line ends, NEL, no-break space and the other Unicode spaces).
// Bytes that are not valid UTF-8 are never white space.
#include <string_view>
#include <vector>

namespace qv {

bool isSpace(char32_t c);

// s without white space at either end (a view into s).
std::string_view trimSpace(std::string_view s);

// The words of s: the runs between white space, in order (views into s).
std::vector<std::string_view> splitWords(std::string_view s);

}  // namespace qv
