#pragma once
// Logo images, the item rasteriser, the ticket blocks and the preview.
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "render/types.h"
#include "settings/config.h"

namespace qv {

// Reads a BMP (by extension) or a PNG/JPEG (by content) logo file.
Result<rgba> loadLogo(const std::string& path);

// The result of renderItems: the raster and where logos were drawn.
struct Rendered {
  Ticket ticket;
  std::vector<rect> logos;
};

// Lays out and draws the items into a white raster W dots wide, with the
// platform's text backend (GDI on Windows, FreeType on Linux).
Rendered renderItems(int W, const std::vector<item>& items, const rgba* logo, int logoPercent, int logoAlign);

// Head (above the number) and foot (below it) of an image ticket, trimmed.
struct Blocks {
  Mono head;
  Mono foot;
};
Result<Blocks> renderBlocks(const Config& c, const LocalTime& now);

// The preview picture and the message for the form.
struct Preview {
  Ticket ticket;
  std::string message;
};
Preview renderPreview(const Config& c, const LocalTime& now);

}  // namespace qv
