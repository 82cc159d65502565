// The BMP decoder of logos on any bytes, from memory.
#include "logo_checks.h"
#include "render/bmp_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qv::Result<qv::rgba> logo = qv::decodeBmp(qv::fuzz::asText(data, size), "logo.bmp");
  if (!logo && logo.error().msg == qv::kMsgBmpInvalid) return 0;
  qv::fuzz::checkLogo(logo, qv::fillMsg(qv::kMsgBmpUnreadable, {"logo.bmp"}));
  return 0;
}
