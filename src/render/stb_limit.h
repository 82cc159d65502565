#pragma once
// A cap on the memory stb_image may take for one decode, so that a hostile
// file (a small image whose compressed data inflates to gigabytes) fails
// instead of exhausting memory.
#include <cstddef>

namespace qv {

// While alive, every single allocation stb_image makes on this thread that
// is larger than `bytes` fails (the decode then reports an error).
class StbAllocLimit {
 public:
  explicit StbAllocLimit(std::size_t bytes);
  ~StbAllocLimit();
  StbAllocLimit(const StbAllocLimit&) = delete;
  StbAllocLimit& operator=(const StbAllocLimit&) = delete;

 private:
  std::size_t previous_;
};

}  // namespace qv
