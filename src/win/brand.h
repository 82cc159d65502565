#pragma once
// The brand picture of the header band.
#include <cstddef>
#include <span>

#include "win/app.h"

namespace qv {

// The built-in picture: an opaque 682 × 236 PNG, embedded at build time.
std::span<const unsigned char> brandPng();

// A PNG (any colour type or depth) redrawn in the header band's colours:
// each pixel's colour, taken as 16-bit premultiplied RGB, gives its
// darkness d = 1 − (0.299 r + 0.587 g + 0.114 b) / 65535, and the pixel
// becomes blue 11·d + 11, green 106·d + 9, red 240·d + 9 (truncated), 0:
// white turns into colDeep and black into colAccent. Empty (0 × 0) when the
// data does not decode.
rgba tintedPicture(std::span<const unsigned char> png);

// app.brandLogo = the tinted built-in picture (empty when it does not
// decode; nothing is reported).
void loadBrandLogo(App& app);

}  // namespace qv
