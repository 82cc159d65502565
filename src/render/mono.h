#pragma once
// One-bit rasters from the rasteriser's grey pixels: what the printer burns.
#include <cstdint>
#include <span>

#include "render/types.h"

namespace qv {

// Black and white of a W × H raster of 4-byte pixels (blue, green, red,
// unused; pix holds W × H × 4 bytes). The grey of a pixel is
// (299 red + 587 green + 114 blue) / 1000 in single precision. Outside every
// logo rectangle a pixel is black when its grey is below 140, so the grey
// edges of text vanish. Inside the rectangles (cut to the raster) pixels are
// dithered by Floyd–Steinberg error diffusion, rows top to bottom and left to
// right, black below 128; error moves only between pixels that both lie in a
// logo rectangle, so photographs never bleed into the text beside them.
Mono toMono(int W, int H, std::span<const std::uint8_t> pix, std::span<const rect> logos);

// The rows of m that face the number, less the blank ones, with two blank
// rows kept next to the content:
//   trimTop: start two rows above the first row with a black dot (at 0 at
//     the least); with no black dot at all, at H − 2 (at 0 at the least).
//   trimBottom: end two rows below the last black row at or after the start
//     (at H at the most); with none there, two rows after the start.
// A start at or past the end gives an empty raster (m.W × 0).
Mono trimRows(const Mono& m, bool trimTop, bool trimBottom);

// The pixels of a one-bit raster: black dots (0, 0, 0), white dots
// (255, 255, 255), fourth byte 0.
Ticket monoToTicket(const Mono& m);

}  // namespace qv
