/*
 * Hands out the embedded brand PNG and recolours a decoded PNG into the header band's blue-to-red
 * ramp. loadBrandLogo joins the two to fill app.brandLogo.
 */
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/png_decode.h"
#include "win/brand.h"

namespace qv {

extern const unsigned char kBrandPng[];
extern const std::size_t kBrandPng_size;

std::span<const unsigned char> brandPng() { return {kBrandPng, kBrandPng_size}; }

rgba tintedPicture(std::span<const unsigned char> png) {
  const Result<PngSamples> px = decodePngSamples(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  if (!px) return {};
  const int w = px->w, h = px->h;
  rgba out{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  const size_t n = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < n; ++i) {
    // Each pixel is four 16-bit samples, red first, so pixel i starts at sample 4·i.
    const std::uint16_t* p = px->rgba.data() + 4 * i;
    // The samples come with straight alpha; the darkness is taken from the
    // 16-bit premultiplied colour.
    auto pm = [a = std::uint32_t{p[3]}](std::uint16_t c) { return static_cast<double>(std::uint32_t{c} * a / 65535); };
    // A fully transparent pixel premultiplies to 0 in every channel, so L = 0 and d = 1, and it
    // takes the strongest colour: 22, 115, 249.
    const double L = (0.299 * pm(p[0]) + 0.587 * pm(p[1]) + 0.114 * pm(p[2])) / 65535.0;
    const double d = 1.0 - L;
    std::uint8_t* o = out.pix.data() + 4 * i;
    // Bytes go out blue, green, red, then a zero fourth byte.
    o[0] = static_cast<std::uint8_t>(11 * d + 11);
    o[1] = static_cast<std::uint8_t>(106 * d + 9);
    o[2] = static_cast<std::uint8_t>(240 * d + 9);
    o[3] = 0;
  }
  return out;
}

void loadBrandLogo(App& app) { app.brandLogo = tintedPicture(brandPng()); }

}  // namespace qv
