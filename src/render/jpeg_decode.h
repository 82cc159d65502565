#pragma once
// The JPEG decoder of loadLogo. It decodes as stb_image did (the same
// Huffman decoding, integer IDCT, chroma upsampling and colour conversion,
// so a logo shows the pixels it always showed), but never holds the whole
// picture: a sequential file is decoded a row of blocks at a time, a
// progressive one keeps only its coefficients, as few of them as the kept
// size needs, and every row of pixels goes to a Reducer as it is made.
#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "render/logo_bytes.h"
#include "render/types.h"

namespace qv {

// Decodes a JPEG file read from `in` in order into a top-down raster of
// blue, green, red, 0: baseline and extended sequential (SOF0, SOF1) and
// progressive (SOF2) files of 8-bit samples, grey, YCbCr, RGB (component ids
// 'R', 'G', 'B', or an Adobe segment without transform and no JFIF one),
// CMYK and YCCK (Adobe transform 0 and 2), any sampling factors that divide
// the largest, restart intervals. A picture larger than keptSize allows is
// reduced while it is decoded (logo_reduce.h); a progressive picture whose
// coefficients would pass kMaxJpegCoefficientBytes is decoded at 1/2, 1/4
// or 1/8 of its size, from its low frequencies, before that.
//
// Fails with "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)" when the
// file ends before its end-of-image marker (a file cut short), when a
// marker or segment is one the format does not allow or is malformed, when
// the frame has more than kMaxLogoPixels pixels (refused from its header,
// before any image data is read), when a Huffman table is malformed or
// missing or the data holds a code no table has. Memory: two rows of
// blocks, the coefficients of a progressive file (at most
// kMaxJpegCoefficientBytes) and what the Reducer keeps.
Result<rgba> decodeJpegLogo(LogoBytes& in);

// The most memory the coefficients of a progressive (or multi-scan) file
// are kept in.
inline constexpr std::size_t kMaxJpegCoefficientBytes = std::size_t{48} << 20;

// The same for a whole file held in memory (tests, fuzzing), the
// coefficients kept in at most coefficientBytes.
Result<rgba> decodeJpegLogo(std::string_view bytes, std::size_t coefficientBytes = kMaxJpegCoefficientBytes);

}  // namespace qv
