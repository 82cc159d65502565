#pragma once
// QR Code symbols (ISO/IEC 18004 Model 2): byte mode, level M, the smallest
// version 1..40 that holds the data, the mask with the lowest penalty score.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace qv {

// The most bytes a symbol holds: version 40 at level M in byte mode.
inline constexpr std::size_t kQRMaxBytes = 2331;

// A finished symbol, a value that never changes: Size × Size modules, each
// dark or light. Symbols with modules come from EncodeQR (and, for tests,
// from qrFromModules in qr/qr_internal.h); a default-constructed QR has
// Size 0 and no modules. Coordinates are x = column, y = row.
class QR {
 public:
  QR() = default;

  // Modules per side: 4 × version + 17, so 21 to 177 for an encoded symbol.
  int Size() const { return size_; }

  // True when the module at column x, row y is dark (0 <= x, y < Size).
  bool Get(int x, int y) const {
    assert(x >= 0 && x < size_);
    return row(y)[static_cast<std::size_t>(x)] != 0;
  }

  // Row y (0 <= y < Size) as Size bytes from column 0, 1 for a dark module
  // and 0 for a light one, for drawing a row at a time.
  std::span<const std::uint8_t> row(int y) const {
    assert(y >= 0 && y < size_);
    const auto n = static_cast<std::size_t>(size_);
    return {dark_.data() + static_cast<std::size_t>(y) * n, n};
  }

 private:
  friend QR qrFromModules(int size, std::vector<std::uint8_t> dark);

  int size_ = 0;
  std::vector<std::uint8_t> dark_;  // row-major, Size × Size, 0 or 1
};

// Encodes the bytes as they are. Fails with "nội dung mã QR quá dài" past
// kQRMaxBytes (2331) bytes; every shorter input, the empty one included,
// gives a symbol.
Result<QR> EncodeQR(std::string_view data);

}  // namespace qv
