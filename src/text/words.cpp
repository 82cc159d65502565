/*
 * Decides which code points are white space and uses that to trim and split UTF-8 text, stepping
 * code point by code point with nextCodePoint so multi-byte spaces such as U+3000 are found;
 * trimSpace and splitWords return views into their input.
 */
#include "text/words.h"

#include "base/utf8.h"

namespace qv {

bool isSpace(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trimSpace(std::string_view s) {
  size_t first = s.size(), end = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    if (!isSpace(nextCodePoint(s, i))) {
      if (first == s.size()) first = at;
      end = i;
    }
  }
  // With no non-space character, first stays at s.size() and end at 0, giving an empty view; for "
  // ab " first is 2 and end 4, so "ab" comes back.
  return first < end ? s.substr(first, end - first) : std::string_view();
}

std::vector<std::string_view> splitWords(std::string_view s) {
  std::vector<std::string_view> words;
  size_t start = 0;
  bool inWord = false;
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    const bool space = isSpace(nextCodePoint(s, i));
    if (space && inWord) words.push_back(s.substr(start, at - start));
    if (!space && !inWord) start = at;
    inWord = !space;
  }
  if (inWord) words.push_back(s.substr(start));
  return words;
}

}  // namespace qv
