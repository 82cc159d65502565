// Placeholder until the encoding tables exist: ASCII only.
#include "text/vn.h"

namespace qv {

Bytes encodeVN(std::string_view text, std::int64_t kind) {
  if (kind == 1) return Bytes(text);
  Bytes out;
  for (unsigned char c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace qv
