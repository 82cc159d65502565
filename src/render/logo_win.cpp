// The BMP path of loadLogo on Windows: the system's own BMP loader, then the
// pixels converted to 32-bit top-down rows against the screen context.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "base/wintext.h"
#include "render/gdi_scoped_win.h"
#include "render/logo_internal.h"

namespace qv {

File openLogoFile(const std::string& path) { return File(_wfopen(u16(path).c_str(), L"rb")); }

Result<rgba> loadBmpLogo(const std::string& path) {
  auto unreadable = [&] { return fail(fillMsg(kMsgBmpUnreadable, {logoFileName(path)})); };
  // A header declaring a huge image is refused before the loader allocates it.
  if (File f = openLogoFile(path)) {
    char head[64];
    size_t got = std::fread(head, 1, sizeof head, f.get());
    std::optional<BmpHeader> hd = bmpHeader(std::string_view(head, got));
    if (hd && hd->w > 0 && hd->w * std::abs(hd->h) > kMaxLogoPixels) return unreadable();
  }

  gdi::Object<HBITMAP> bmp(static_cast<HBITMAP>(
      LoadImageW(nullptr, u16(path).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
  if (!bmp) return unreadable();
  BITMAP bm{};
  GetObjectW(bmp.get(), sizeof bm, &bm);
  const int w = bm.bmWidth, h = std::abs(bm.bmHeight);
  if (w <= 0 || h == 0) return fail(kMsgBmpInvalid);

  rgba out;
  out.w = w;
  out.h = h;
  out.pix.resize(static_cast<size_t>(w) * h * 4);
  BITMAPINFO bi = gdi::topDown32(w, h);
  gdi::ScreenDC screen;
  if (GetDIBits(screen.get(), bmp.get(), 0, static_cast<UINT>(h), out.pix.data(), &bi, DIB_RGB_COLORS) == 0)
    return unreadable();
  for (size_t i = 3; i < out.pix.size(); i += 4) out.pix[i] = 0;
  return out;
}

}  // namespace qv
