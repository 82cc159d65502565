// EncodeQR on any bytes: the smallest version that holds them, a whole
// symbol with its finder patterns, or the length error past the capacity.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "fuzz.h"
#include "qr/qr.h"
#include "qr/qr_internal.h"

namespace {

// Byte mode: 4 mode bits, the count (8 bits up to version 9, else 16), the data.
bool fits(std::size_t n, int version) {
  const std::size_t bits = 4 + (version < 10 ? 8 : 16) + 8 * n;
  return (version >= 10 || n < 256) && bits <= static_cast<std::size_t>(qv::numDataCodewords(version)) * 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto qr = qv::EncodeQR(qv::fuzz::asText(data, size));
  if (size > qv::kQRMaxBytes) {
    FUZZ_CHECK(!qr.has_value());
    return 0;
  }
  FUZZ_CHECK(qr.has_value());
  const int n = qr->Size();
  FUZZ_CHECK(n >= 21 && n <= 177 && (n - 17) % 4 == 0);
  for (int y = 0; y < n; ++y) {
    const auto row = qr->row(y);
    FUZZ_CHECK(row.size() == static_cast<std::size_t>(n));
    FUZZ_CHECK(std::all_of(row.begin(), row.end(), [](std::uint8_t m) { return m <= 1; }));
  }
  const int version = (n - 17) / 4;
  FUZZ_CHECK(fits(size, version));
  FUZZ_CHECK(version == 1 || !fits(size, version - 1));
  // The three finders: dark ring, light ring, dark 3 × 3 core, light separator.
  for (auto [cx, cy] : {std::pair{3, 3}, std::pair{n - 4, 3}, std::pair{3, n - 4}}) {
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const int x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= n || y >= n) continue;
        const int ring = std::max(std::abs(dx), std::abs(dy));
        FUZZ_CHECK(qr->Get(x, y) == (ring != 2 && ring != 4));
      }
  }
  return 0;
}
