#include "text/nfc.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/utf8.h"

namespace qv {

namespace {

struct FreeUtf8proc {
  void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

// Appends the NFC form of a run of valid UTF-8 (NUL characters included).
void appendComposed(std::string& out, std::string_view run) {
  if (run.empty()) return;
  utf8proc_uint8_t* raw = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(run.data()), static_cast<utf8proc_ssize_t>(run.size()),
                   &raw, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::unique_ptr<utf8proc_uint8_t, FreeUtf8proc> owned(raw);
  if (n < 0) {
    out += run;  // out of memory in the normaliser: the text as it was
    return;
  }
  out.append(reinterpret_cast<const char*>(owned.get()), static_cast<size_t>(n));
}

}  // namespace

std::string nfc(std::string_view s) {
  if (std::ranges::all_of(s, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t runStart = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    // The decoder steps over an invalid byte one byte at a time; a real
    // U+FFFD takes three.
    if (nextCodePoint(s, i) != kReplacement || i - at != 1) continue;
    appendComposed(out, s.substr(runStart, at - runStart));
    out += s[at];
    runStart = i;
  }
  appendComposed(out, s.substr(runStart));
  return out;
}

}  // namespace qv
