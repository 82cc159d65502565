#pragma once
// The PNG decoder of loadLogo: zlib inflates the image data a row at a time,
// each row is unfiltered and composited as it completes and handed to a
// Reducer, which keeps the logo at the size it is drawn from.
#include <string_view>

#include "base/error.h"
#include "render/logo_bytes.h"
#include "render/types.h"

namespace qv {

// Decodes a PNG file, read from `in` in order, into a top-down raster of
// blue, green, red, 0, every pixel composited over white: with its colour
// taken to 16 bits (8-bit samples × 257; 1-, 2- and 4-bit grey scaled to
// 8 bits first by × 255, × 85, × 17), premultiplied by its 16-bit alpha A
// as C × A / 65535, then written as (C + 65535 − A) / 256. A picture larger
// than keptSize allows is reduced while it is decoded (logo_reduce.h): the
// raster then holds fewer pixels, and fullW × fullH the picture's size.
//
// Accepts every colour type (0, 2, 3, 4, 6) at every bit depth it allows,
// PLTE with tRNS alpha, tRNS colour keys for grey and RGB (only the low byte
// of the key counts below 16 bits), Adam7 interlacing, image data split over
// any number of IDAT chunks and all five filters. Ancillary chunks are
// skipped unread (no gamma or colour profile is applied); neither the chunk
// CRCs nor the zlib Adler-32 are checked.
//
// Fails with "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)" when:
// the signature, IHDR (first, 13 bytes, known depth × colour type, no
// side 0 or over kMaxLogoSide, at most kMaxLogoPixels pixels; refused
// before any image data is read) or IEND is missing or wrong; a chunk runs
// past the end of the file; PLTE or tRNS is malformed, repeated, misplaced
// or missing for a palette image; an unknown critical chunk appears; the
// compressed data is not a sound zlib stream, or inflates to more or less
// than the rows need (no further than one byte past them); a row has a
// filter type over 4; a pixel indexes past the palette. Memory: two rows
// of the picture and what the Reducer keeps, whatever its size.
Result<rgba> decodePngLogo(LogoBytes& in);

// The same for a whole file held in memory (tests, fuzzing); reads nothing
// outside `bytes`.
Result<rgba> decodePngLogo(std::string_view bytes);

}  // namespace qv
