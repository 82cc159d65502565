#pragma once
// Logo images, the item rasteriser, the ticket blocks and the preview.
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "render/types.h"
#include "settings/config.h"

namespace qv {

// Reads a logo file into a top-down raster (blue, green, red, 0), read
// afresh on every call. A path whose extension (from the last dot, with no
// slash or backslash after it) is ".bmp" in any case takes the BMP path;
// every other path is decoded by content as PNG or JPEG, transparency
// composited over white. Errors, %s being the file name without folders:
//   BMP not loadable (missing, damaged, not a BMP, over 64 Mpx) "không đọc được file logo %s"
//   BMP without width or height                                 "file logo không hợp lệ"
//   other file that cannot be opened                            "không mở được file logo %s"
//   other file not a sound PNG or JPEG, or over 64 Mpx          "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)"
Result<rgba> loadLogo(const std::string& path);

// The result of renderItems: the raster and where logos were drawn.
struct Rendered {
  Ticket ticket;
  std::vector<rect> logos;
};

// Lays out and draws the items from the top into a white raster W dots wide
// (8-dot side margins, 4 blank rows above and below), with the platform's
// text backend (GDI on Windows, FreeType on Linux). Text wraps at words,
// a word wider than the line at characters; text ends at a NUL character.
// Texts are composed (NFC) and their other control characters, but for the
// "\n" line break of text items, are not drawn.
// logo (may be null) is drawn by kLogo items at logoPercent of W, aligned
// 0 left, 2 right, other centre; its rectangles come back in drawing order.
// An empty item list, or a raster that cannot be made (over 1 GiB, a logo
// drawn taller than 9216 dots), gives W × 0 with no pixels. Each call is self-contained; safe on any thread.
Rendered renderItems(int W, const std::vector<item>& items, const rgba* logo, int logoPercent, int logoAlign);

// Head (above the number) and foot (below it) of an image ticket, trimmed.
struct Blocks {
  Mono head;
  Mono foot;
};
// The logo comes through cachedLogo (logo_cache.h): decoded once, then kept
// while its file is unchanged. Fails with the logo's message (loadLogo) when
// the logo cannot be read, and
// when the head or the foot has items but its raster cannot be made (see
// renderItems), with "phần trên số quá lớn, không vẽ được – hãy bớt dòng hoặc
// thu nhỏ logo" or "phần dưới số quá lớn, không vẽ được – hãy bớt dòng hoặc
// thu nhỏ mã QR".
Result<Blocks> renderBlocks(const Config& c, const LocalTime& now);

// The preview picture and the message for the form.
struct Preview {
  Ticket ticket;
  std::string message;
};
Preview renderPreview(const Config& c, const LocalTime& now);

}  // namespace qv
