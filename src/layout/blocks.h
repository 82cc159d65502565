#pragma once
// The layout of a queue ticket: which items make up the head (above the
// running number) and the foot (below it), for the image kind in the
// operator's fonts and for the printer-text kind in an imitation of the
// printer's own font, and renderBlocks, which turns them into the one-bit
// rasters that are stored in the printer.
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "render/render.h"
#include "render/types.h"
#include "settings/config.h"

namespace qv {

// Points at 203 dots per inch, rounded half up: 12 pt → 34, 10 → 28, 6 → 17.
// Values that cannot be a size (negative, not a number) give 0; huge ones
// are capped at 100000.
int ptToPx(double pt);

// An image-kind text item of a line: the line's font, ptToPx(Pt), bold,
// italic and alignment (alignOf), the text as stored without NUL
// characters (the rasteriser leaves the other control characters out).
item lineItem(const Line& l);

// A text item in the printer's own font at magnification h: "Arial",
// 24 × h dots high, 11 × h dots per character, never italic.
item printerItem(std::string text, int h, bool bold, int align);

// The QR code item: only for the image kind with a QR text that is
// not blank. The trimmed text is encoded composed (NFC), control characters
// included; a text too long for any
// symbol gives no item and no message. The module size starts at QRSize and
// shrinks (not below 1) until the symbol fits in Paper − 32 dots.
std::optional<item> qrItem(const Config& c);

// The head's and the foot's items, in printing order:
//   head: QR code (QRPlace::Top), logo (image kind with a logo path that is
//         not blank), the top lines, the separator, the label;
//   foot: QR code (QRPlace::BelowNumber), the date, the separator, the
//         bottom lines, QR code (QRPlace::End).
// Blank lines give no item. A separator stands in a part only with Sep set
// and a line with text in that part: a rule in the image kind, a centred
// line of min(SepLen, sepCols(Paper)) dashes in the printer-text kind.
// Printer-text items hold the text as the printer prints it in the chosen
// encoding (printedVN of Kind, text/vn.h): what is sent is what is drawn.
struct HeadFoot {
  std::vector<item> head;
  std::vector<item> foot;
};
HeadFoot headFootItems(const Config& c, const LocalTime& now);

// Head (above the number) and foot (below it) of an image ticket, trimmed.
struct Blocks {
  Mono head;
  Mono foot;
};
// The logo comes through cachedLogo (render/logo_cache.h): decoded once, then
// kept while its file is unchanged. Fails with the logo's message (loadLogo)
// when the logo cannot be read, and
// when the head or the foot has items but its raster cannot be made (see
// renderItems), with "phần trên số quá lớn, không vẽ được – hãy bớt dòng hoặc
// thu nhỏ logo" or "phần dưới số quá lớn, không vẽ được – hãy bớt dòng hoặc
// thu nhỏ mã QR".
Result<Blocks> renderBlocks(const Config& c, const LocalTime& now);

// The tallest bit image the printer stores: 288 bands of 8 dots.
inline constexpr int kMaxImageDots = 2304;

// Fails when the head or the foot is taller than kMaxImageDots, with
//   "phần trên số cao %d chấm, tối đa 2304 – hãy bớt dòng hoặc thu nhỏ logo" or
//   "phần dưới số cao %d chấm, tối đa 2304 – hãy bớt dòng hoặc thu nhỏ mã QR",
// %d being the raster's height in dots (the head is checked first).
Status checkBlockHeights(const Blocks& b);

}  // namespace qv
