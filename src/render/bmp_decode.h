#pragma once
// The BMP decoder of loadLogo where Windows' own loader is not used (every
// BMP elsewhere; on Windows, files rows from the top, which its loader
// refuses, and files reduced while they are read): rows are read one at a
// time and handed to a Reducer, which keeps the logo at the size it is
// drawn from.
#include <string_view>

#include "base/error.h"
#include "render/logo_bytes.h"
#include "render/types.h"

namespace qv {

// Decodes a BMP file read from `in` in order into a top-down raster of
// blue, green, red, 0, with the pixels stb_image gave for it: 1-, 4- and
// 8-bit palette files, 24-bit files, 16- and 32-bit files with the default
// or explicit bit fields (each field widened to 8 bits by repeating its
// bits), rows from the bottom or from the top; the alpha of 32-bit files is
// ignored. The info header may be the OS/2 one (12 bytes) or of 40, 56, 108
// or 124 bytes. A picture larger than keptSize allows is reduced while it
// is read (logo_reduce.h).
//
// Fails with "file logo không hợp lệ" for a header without width or
// height, and with "không đọc được file logo %s" (name filled in) for
// anything else it cannot read: not a BMP, a header or palette cut short or
// that the format does not allow, more than kMaxLogoPixels pixels or a side
// over kMaxLogoSide, compressed rows (RLE, JPEG, PNG), bit fields wider
// than 8 bits, pixel data that starts inside the headers, a palette of no
// entry or of more than 256 (its size is what lies between the headers and
// the pixel data), a file shorter than its rows. Memory: a row of the file
// and what the Reducer keeps.
Result<rgba> decodeBmp(LogoBytes& in, std::string_view name);

// The same for a whole file held in memory (tests, fuzzing).
Result<rgba> decodeBmp(std::string_view bytes, std::string_view name);

}  // namespace qv
