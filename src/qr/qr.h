#pragma once
// QR Code symbols (ISO/IEC 18004 Model 2): byte mode, level M, the smallest
// version 1..40 that holds the data.
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace qv {

struct QR {
  int Size = 0;  // modules per side: 4 × version + 17
  // Row-major grids, Size × Size: dark modules, and modules of function patterns.
  std::vector<std::uint8_t> modules;
  std::vector<std::uint8_t> isFunc;

  // True when the module at column x, row y is dark (0 <= x, y < Size).
  bool Get(int x, int y) const { return modules[static_cast<size_t>(y) * Size + x] != 0; }
};

// Encodes the bytes as they are. Fails with "nội dung mã QR quá dài" past
// 2331 bytes; every shorter input, the empty one included, gives a symbol.
Result<QR> EncodeQR(std::string_view data);

}  // namespace qv
