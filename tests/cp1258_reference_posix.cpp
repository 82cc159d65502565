#include <iconv.h>

#include <array>
#include <cstdint>

#include "cp1258_reference.h"

namespace qv::test {

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // All of in converted, the state flushed at the end (CP1258 holds a base
  // letter back for a tone mark that may follow); nullopt when iconv refuses.
  std::optional<std::string> run(std::string in) {
    if (!ok()) return std::nullopt;
    std::array<char, 256> out{};
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return std::nullopt;
    return std::string(out.data(), op);
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

}  // namespace

std::optional<std::u32string> cp1258Decode(std::string_view bytes) {
  const auto u = Converter("UTF-32LE", "CP1258").run(std::string(bytes));
  if (!u) return std::nullopt;
  std::u32string out;
  for (size_t at = 0; at + 4 <= u->size(); at += 4) {
    char32_t c = 0;
    for (size_t i = 4; i-- > 0;) c = c << 8 | static_cast<std::uint8_t>((*u)[at + i]);
    out += c;
  }
  return out;
}

std::optional<std::string> cp1258Encode(std::string_view utf8) {
  return Converter("CP1258", "UTF-8").run(std::string(utf8));
}

const char* cp1258Converter() { return "iconv CP1258"; }

}  // namespace qv::test
