#pragma once
// Readable failure messages for the render records.
#include <ostream>

#include "render/types.h"

namespace qv {

inline void PrintTo(const rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

}  // namespace qv
