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
  const std::string name = logoFileName(path);
  auto unreadable = [&] { return fail(fillMsg(kMsgBmpUnreadable, {name})); };
  // The header is looked at first: a damaged or huge file is refused before
  // the loader allocates it, and top-down files, which LoadImageW refuses
  // (Windows 10 and later) or loads black (Wine), are decoded here.
  if (File f = openLogoFile(path)) {
    std::optional<std::string> bytes = readAll(f.get(), kMaxLogoFileBytes);
    f.reset();
    if (!bytes) return unreadable();
    if (std::optional<BmpHeader> hd = bmpHeader(*bytes)) {
      if (Status ok = checkBmp(*hd, static_cast<std::int64_t>(bytes->size()), name); !ok) return fail(ok.error().msg);
      if (hd->h < 0) return decodeBmp(*bytes, name);
    }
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
