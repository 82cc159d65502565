// The PNG decoder of logos on any bytes, from memory, and the same decoder
// reading a whole picture.
#include "logo_checks.h"
#include "render/png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::checkLogo(qv::decodePngLogo(qv::fuzz::asText(data, size)), qv::kMsgUndecodable);
  const qv::Result<qv::PngSamples> whole = qv::decodePngSamples(qv::fuzz::asText(data, size));
  if (!whole) {
    FUZZ_CHECK(whole.error().msg == qv::kMsgUndecodable);
  } else {
    FUZZ_CHECK(whole->w > 0 && whole->h > 0);
    FUZZ_CHECK(whole->rgba.size() == static_cast<std::size_t>(whole->w) * static_cast<std::size_t>(whole->h) * 4);
  }
  return 0;
}
