// The PNG decoder of logos on any bytes, from memory.
#include "logo_checks.h"
#include "render/png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::checkLogo(qv::decodePngLogo(qv::fuzz::asText(data, size)), qv::kMsgUndecodable);
  return 0;
}
