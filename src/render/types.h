#pragma once
// Rasters and layout records shared by the renderer, the ticket programmes,
// the preview and the window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qr/qr.h"

namespace qv {

// A decoded image: w × h pixels, rows from the top, 4 bytes per pixel in the
// order blue, green, red, 0; row stride 4 × w.
struct rgba {
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> pix;
  // A logo reduced while it was read (a file far larger than it is ever
  // drawn) keeps the size of the picture it shows, whose proportions the
  // layout follows; 0 when w × h is that size.
  int fullW = 0;
  int fullH = 0;
};

// A 32-bit raster in the same pixel layout; W × H × 4 bytes.
struct Ticket {
  int W = 0;
  int H = 0;
  std::vector<std::uint8_t> Pix;
};

// Integer rectangle in dots.
struct rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const rect&) const = default;
};

// Layout item kinds. The renderer ignores an item of any other value.
enum ItemKind : int {
  kText = 0,         // wrapped lines in the item's font
  kRule = 1,         // a black bar across the usable width
  kCentredLine = 2,  // one centred line, not wrapped
  kLogo = 3,         // the logo passed to the call
  kGap = 4,          // empty space
  kQR = 5,           // a QR code symbol
};

// One layout element.
struct item {
  ItemKind kind = kText;
  std::string text;   // kText and kCentredLine; may contain "\n"
  std::string face;   // font face name
  int px = 0;         // font height in dots
  int wpx = 0;        // character width in dots; 0 = natural width
  bool bold = false;
  bool italic = false;
  int align = 1;      // 0 left, 2 right, other centre
  int gap = 0;        // kGap
  std::shared_ptr<const QR> qr;  // kQR, may be absent
  int mod = 0;                   // kQR: dots per module
};

// One placed drawing operation of the layout pass.
struct op {
  item it;
  std::string s;  // one wrapped line (kText)
  int y = 0;      // top edge
  int w = 0;      // measured width of s
  rect logo;      // kLogo
};

// A one-bit raster: W × H flags, row-major, true = black (a burnt dot).
struct Mono {
  int W = 0;
  int H = 0;
  std::vector<std::uint8_t> Bits;  // 0 or 1, element y × W + x

  // False for rows at or past H; x must lie in 0..W-1.
  bool Black(int x, int y) const { return y < H && Bits[static_cast<size_t>(y) * W + x] != 0; }
};

}  // namespace qv
