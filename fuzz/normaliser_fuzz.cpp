// The composition (NFC) of operator text, which every text goes through
// before it is encoded or drawn: any bytes, valid UTF-8 or not.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "fuzz.h"
#include "text/nfc.h"
#include "text/vn.h"

namespace {

// The bytes that do not decode, in order.
std::string invalidBytes(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    if (qv::nextCodePoint(s, i) == qv::kReplacement && i - at == 1) out += s[at];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = qv::fuzz::asText(data, size);
  const std::string composed = qv::nfc(text);

  // Composing twice changes nothing more.
  FUZZ_CHECK(qv::nfc(composed) == composed);
  // Bytes that are not UTF-8 stay, in order, and none are made.
  FUZZ_CHECK(invalidBytes(composed) == invalidBytes(text));
  // ASCII has nothing to compose; NUL and the other controls stay in place.
  bool ascii = true;
  for (char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) FUZZ_CHECK(composed == text);
  std::string controls, composedControls;
  for (char ch : text)
    if (qv::isControl(ch)) controls += ch;
  for (char ch : composed)
    if (qv::isControl(ch)) composedControls += ch;
  FUZZ_CHECK(controls == composedControls);

  // The encodings compose first, so both spellings give the same bytes.
  for (qv::Encoding kind : {qv::Encoding::Cp1258, qv::Encoding::Utf8, qv::Encoding::Plain})
    FUZZ_CHECK(qv::encodeVN(text, kind) == qv::encodeVN(composed, kind));
  // Printer text is text only.
  for (char ch : qv::textOnly(text)) FUZZ_CHECK(!qv::isControl(ch));
  return 0;
}
