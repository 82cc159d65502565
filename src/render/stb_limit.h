#pragma once
// A cap on the memory stb_image may take for one decode, so that a hostile
// file (a small image whose compressed data inflates to gigabytes) fails
// instead of exhausting memory.
#include <cstddef>

#include "base/scoped_value.h"

namespace qv {

// While alive, every single allocation stb_image makes on this thread that
// is larger than `bytes` fails (the decode then reports an error).
class StbAllocLimit {
 public:
  explicit StbAllocLimit(std::size_t bytes);

 private:
  ScopedValue<std::size_t> cap_;
};

}  // namespace qv
