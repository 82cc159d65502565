// encodeVN in every kind, and in kinds the settings file may hold although
// the form never offers them.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz.h"
#include "text/nfc.h"
#include "text/vn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the odd kind tried besides 0, 1 and 2.
  const qv::Encoding odd[] = {qv::Encoding{3}, qv::Encoding{-1}, qv::Encoding{INT64_MIN}, qv::Encoding{INT64_MAX}};
  const std::string_view text = qv::fuzz::asText(data + 1, size - 1);
  bool ascii = true;
  for (char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;

  // Text is composed (NFC) before it is encoded; UTF-8 is the composed text.
  const std::string composed = qv::nfc(text);
  FUZZ_CHECK(qv::encodeVN(text, qv::Encoding::Utf8) == composed);
  for (qv::Encoding kind : {qv::Encoding::Cp1258, qv::Encoding::Plain, odd[data[0] % 4]}) {
    const qv::Bytes out = qv::encodeVN(text, kind);
    // Every character takes at least as many bytes in UTF-8 as it gives,
    // but for the longest stand-ins of Plain: © (2 bytes) is "(c)", ™ (3)
    // is "(TM)".
    if (kind == qv::Encoding::Plain)
      FUZZ_CHECK(2 * out.size() <= 3 * composed.size());
    else
      FUZZ_CHECK(out.size() <= composed.size());
    if (ascii) FUZZ_CHECK(out == text);
    if (kind != qv::Encoding::Cp1258)
      for (char ch : out) FUZZ_CHECK(static_cast<unsigned char>(ch) < 0x80);
  }
  return 0;
}
