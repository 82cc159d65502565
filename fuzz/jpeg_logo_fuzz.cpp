// The JPEG decoder of logos on any bytes, from memory. The first byte picks
// the memory its coefficients may take, so that the reduced decodes (from
// the low frequencies only) are fuzzed as well as the whole one.
#include <array>

#include "logo_checks.h"
#include "render/jpeg_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::array<std::size_t, 4> kBudgets = {qv::kMaxJpegCoefficientBytes, 1 << 16, 1 << 12, 1 << 8};
  const std::size_t budget = kBudgets[data[0] % kBudgets.size()];
  qv::fuzz::checkLogo(qv::decodeJpegLogo(qv::fuzz::asText(data + 1, size - 1), budget), qv::kMsgUndecodable);
  return 0;
}
