// The BMP path of loadLogo where Windows' own loader is not available: the
// header is checked here, the pixels decoded by stb_image (1-, 4-, 8-, 16-,
// 24- and 32-bit, rows from the bottom or the top; the alpha of 32-bit files
// is dropped, as Windows does).
#include <stb/stb_image.h>

#include <climits>
#include <cstdlib>

#include "render/logo_internal.h"
#include "render/stb_limit.h"

namespace qv {

File openLogoFile(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

Result<rgba> loadBmpLogo(const std::string& path) {
  auto unreadable = [&] { return fail(fillMsg(kMsgBmpUnreadable, {logoFileName(path)})); };
  File f = openLogoFile(path);
  if (!f) return unreadable();
  std::optional<std::string> bytes = readAll(f.get(), kMaxLogoFileBytes);
  f.reset();
  if (!bytes || bytes->size() > INT_MAX) return unreadable();
  std::optional<BmpHeader> hd = bmpHeader(*bytes);
  if (!hd) return unreadable();
  if (hd->w <= 0 || hd->h == 0) return fail(kMsgBmpInvalid);
  const std::int64_t w = hd->w, h = std::abs(hd->h);
  if (w * h > kMaxLogoPixels) return unreadable();
  // Uncompressed rows must all be there; a short file is damaged.
  if (hd->compression == 0 || hd->compression == 3) {
    const std::int64_t row = (w * hd->bpp + 31) / 32 * 4;
    if (hd->offset + row * h > static_cast<std::int64_t>(bytes->size())) return unreadable();
  }

  StbAllocLimit limit(static_cast<size_t>(w * h) * 8 + (size_t{1} << 20));
  int dw = 0, dh = 0, n = 0;
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                      static_cast<int>(bytes->size()), &dw, &dh, &n, 3);
  if (!px) return unreadable();
  rgba out;
  if (dw == w && dh == h) {
    out.w = dw;
    out.h = dh;
    out.pix.resize(static_cast<size_t>(dw) * dh * 4);
    for (size_t i = 0, count = static_cast<size_t>(dw) * dh; i < count; ++i) {
      out.pix[i * 4 + 0] = px[i * 3 + 2];
      out.pix[i * 4 + 1] = px[i * 3 + 1];
      out.pix[i * 4 + 2] = px[i * 3 + 0];
      out.pix[i * 4 + 3] = 0;
    }
  }
  stbi_image_free(px);
  if (out.w == 0) return unreadable();
  return out;
}

}  // namespace qv
