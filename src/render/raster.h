#pragma once
// The item rasteriser in two halves: the layout and drawing rules, which are
// portable and live here, and a small text-and-raster backend that does the
// actual font work and pixel writing (GDI on Windows, FreeType on Linux, a
// deterministic one in the tests).
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/render.h"
#include "render/types.h"

namespace qv {

// What a font is asked for; also the key of the per-call font cache.
struct FontSpec {
  std::string face;  // family name, e.g. "Arial"
  int px = 0;        // character (em) height when wpx is 0, cell height otherwise
  int wpx = 0;       // average character width; 0 = the face's natural width
  bool bold = false;
  bool italic = false;
  auto operator<=>(const FontSpec&) const = default;
};

// One drawing surface, used for exactly one renderItems call and then
// destroyed. Text handed to measure and drawText is UTF-8 without NUL
// characters (invalid bytes stand for U+FFFD).
class RasterBackend {
 public:
  RasterBackend() = default;
  RasterBackend(const RasterBackend&) = delete;
  RasterBackend& operator=(const RasterBackend&) = delete;
  virtual ~RasterBackend() = default;

  // Creates a font; a negative id when it cannot be created. Ids stay valid
  // until the backend is destroyed.
  virtual int createFont(const FontSpec& font) = 0;
  // Makes a font returned by createFont the current one. Before the first
  // call the backend's own default font is current.
  virtual void selectFont(int font) = 0;
  // Advance width in dots of the text in the current font.
  virtual int measure(std::string_view text) = 0;

  // Creates the W × H raster (W, H > 0). False when it cannot be created; no
  // drawing call follows then.
  virtual bool createRaster(int W, int H) = 0;
  // Draws the text in black in the current font, with the top-left corner of
  // its first character cell at (x, y); grey anti-aliased edges.
  virtual void drawText(int x, int y, std::string_view text) = 0;
  // Fills a rectangle with white or black; parts outside the raster are cut.
  virtual void fill(const rect& r, bool black) = 0;
  // Scales the whole image into dst with an averaging (halftone) filter;
  // parts outside the raster are cut.
  virtual void stretch(const rgba& image, const rect& dst) = 0;
  // The W × H × 4 pixel bytes (blue, green, red, unused), rows from the top,
  // with all drawing complete.
  virtual std::vector<std::uint8_t> pixels() = 0;
};

// The platform's backend: GDI on Windows, FreeType + fontconfig elsewhere.
std::unique_ptr<RasterBackend> platformBackend();

// renderItems over the given backend. The backend is not touched when the
// item list is empty; the result is then W × 0 with no pixels. W × 0 is also
// the result when W is not positive or the raster cannot be created (too
// large, a logo too tall, out of memory).
Rendered renderItemsWith(RasterBackend& backend, int W, const std::vector<item>& items, const rgba* logo,
                         int logoPercent, int logoAlign);

// Rasters past this many bytes are not created (the call returns W × 0).
inline constexpr std::int64_t kMaxRasterBytes = std::int64_t{1} << 30;

// Nor is one with a logo drawn taller than this: four times the tallest
// part a printer stores (2304 dots), which such a ticket passes many times
// over; drawing it would only cost memory in proportion to its height.
inline constexpr std::int64_t kMaxDrawnLogoDots = 4 * 2304;

}  // namespace qv
