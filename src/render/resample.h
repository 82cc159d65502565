#pragma once
// Image scaling for the backends that have no halftone stretch of their own.
#include <cstdint>

#include "render/types.h"

namespace qv {

// Scales the whole image into the rectangle dst of a W × H raster of 4-byte
// pixels (blue, green, red, unused; stride 4 × W), cutting what falls outside
// the raster. Shrinking averages every source pixel by the area it covers;
// enlarging interpolates linearly. The fourth byte of written pixels is 0.
// An empty image or rectangle draws nothing.
void stretchInto(const rgba& image, const rect& dst, std::uint8_t* pix, int W, int H);

}  // namespace qv
