/*
 * Copies the pattern character by character, replacing each %s, %d or %v with the next argument in
 * turn; a "%" that ends the pattern or precedes another letter is copied unchanged.
 */
#include "base/error.h"

namespace qv {

std::string fillMsg(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      char k = pattern[i + 1];
      if (k == '%') {
        out += '%';
        ++i;
        continue;
      }
      if ((k == 's' || k == 'd' || k == 'v') && next != args.end()) {
        out += *next++;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace qv
