#pragma once
// A step list is everything sent to a printer: blocks of bytes, each followed
// by a pause. A step with empty data is skipped together with its pause.
#include <chrono>
#include <cstddef>
#include <vector>

#include "base/bytes.h"

namespace qv {

struct step {
  Bytes data;                      // sent in one piece (one connection or print job)
  std::chrono::milliseconds wait{0};  // pause after a successful send
  bool operator==(const step&) const = default;
};

using Steps = std::vector<step>;

// How fast a printer stores the bit images it receives, in bytes a second:
// the pause after an image definition and the time the link gives a block
// both reckon with it.
inline constexpr std::size_t kStoreBytesPerSecond = 4000;

}  // namespace qv
