#pragma once
// The image kind: the rendered head and foot stored in the printer
// as bit images (FS q), printed by number (FS p) around the counter. Model
// Pelo's image ticket and Model Tuvo's template both stand on this.
#include <chrono>
#include <span>

#include "base/clock.h"
#include "base/error.h"
#include "layout/blocks.h"
#include "render/types.h"
#include "settings/config.h"
#include "ticket/pelo.h"

namespace qv {

// FS q with the images in order (numbered from 1): 1C 71, the count, then
// per image x = W / 8 and y = (H + 7) / 8 (two bytes each, low first) and
// 8 × x × y bytes in column format: for each column c < 8x, for each band j
// < y, one byte whose bit 0x80 >> k is dot (c, 8j + k), the top dot in the
// most significant bit. Rows past H are white; columns past 8x are not
// sent. Images must be 8 to 8184 dots wide and 1 to 2304 high, 1 to 255 of
// them (broken invariants, asserted).
Bytes nvDefine(std::span<const Mono> images);

// The parts of a Model Pelo image ticket around the number. head and foot
// are the image numbers to print above and below it, 0 for none.
//   before: FS p head (when head > 0), line spacing 2 dots, the back-feed,
//           centre, the number's size;
//   after:  line spacing 2 dots, LF, centre, ESC ! 40, FS p foot (when
//           foot > 0), default line spacing, left.
struct ImageParts {
  Bytes before;
  Bytes after;
};
ImageParts imageParts(const Config& c, int head, int foot);

// The images a programme stores: the definition of the rasters that are not
// empty (the head first), or no bytes when both are, and the image numbers
// of head and foot (0 for none). Fails with the message of
// checkBlockHeights when a raster is taller than the printer takes.
struct StoredImages {
  Bytes define;
  int head = 0;
  int foot = 0;
};
Result<StoredImages> storedImages(const Blocks& b);

// FS p n 30: prints stored image n in normal size.
Bytes printImage(int n);

// The wait after a definition of len bytes: floor(len / 4000) seconds plus
// the model's own seconds (Model Pelo 2, Model Tuvo 3).
std::chrono::milliseconds defineWait(size_t len, int extraSeconds);

// The rasters that the upload of these settings stores in the printer:
// Model Tuvo's (tuvoConfig, without the date, which its printer prints
// itself), Model Pelo's of the image kind, and none (both empty, Paper
// wide) for Model Pelo's printer text and for Model Sira. Fails with the
// logo's error.
Result<Blocks> storedBlocks(const Config& c, const LocalTime& now);

// Model Pelo, image kind: the definition step of the stored images (none
// when both rasters are empty) and the parts around the number, or the
// error of rendering or of the height check.
Result<PeloBody> imageBody(const Config& c, const LocalTime& now);

}  // namespace qv
