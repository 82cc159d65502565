#include <stb/stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "win/brand.h"

namespace qv {

extern const unsigned char kBrandPng[];
extern const std::size_t kBrandPng_size;

std::span<const unsigned char> brandPng() { return {kBrandPng, kBrandPng_size}; }

rgba tintedPicture(std::span<const unsigned char> png) {
  int w = 0, h = 0, channels = 0;
  std::unique_ptr<stbi_us, decltype(&stbi_image_free)> px(
      stbi_load_16_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4), &stbi_image_free);
  if (!px || w <= 0 || h <= 0) return {};
  rgba out{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  const size_t n = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < n; ++i) {
    const stbi_us* p = px.get() + 4 * i;
    // stb gives straight alpha; the darkness is taken from the 16-bit
    // premultiplied colour.
    auto pm = [a = std::uint32_t{p[3]}](stbi_us c) { return static_cast<double>(std::uint32_t{c} * a / 65535); };
    const double L = (0.299 * pm(p[0]) + 0.587 * pm(p[1]) + 0.114 * pm(p[2])) / 65535.0;
    const double d = 1.0 - L;
    std::uint8_t* o = out.pix.data() + 4 * i;
    o[0] = static_cast<std::uint8_t>(11 * d + 11);
    o[1] = static_cast<std::uint8_t>(106 * d + 9);
    o[2] = static_cast<std::uint8_t>(240 * d + 9);
    o[3] = 0;
  }
  return out;
}

void loadBrandLogo(App& app) { app.brandLogo = tintedPicture(brandPng()); }

}  // namespace qv
