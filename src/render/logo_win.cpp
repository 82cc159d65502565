// The BMP path of loadLogo on Windows: the system's own BMP loader, then the
// pixels converted to 32-bit top-down rows against the screen context.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <io.h>
#include <string>

#include "base/scoped_win.h"
#include "base/wintext.h"
#include "render/dib_win.h"
#include "render/logo_internal.h"

namespace qv {

File openLogoFile(const std::string& path) {
  File f(_wfopen(u16(path).c_str(), L"rb"));
  // CON, a pipe, a serial port: never read (reading one may wait forever).
  if (f && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f.get())))) != FILE_TYPE_DISK) return nullptr;
  return f;
}

Result<rgba> loadBmpLogo(const std::string& path) {
  const std::string name = logoFileName(path);
  auto unreadable = [&] { return fail(fillMsg(kMsgBmpUnreadable, {name})); };
  // The header and the file's size are looked at first: a damaged or huge
  // file is refused before the loader allocates it, and top-down files,
  // which LoadImageW refuses (Windows 10 and later) or loads black (Wine),
  // are read whole and decoded here. Others are read once, by LoadImageW.
  File f = openLogoFile(path);
  if (!f) return unreadable();
  {
    std::int64_t size = -1;
    if (_fseeki64(f.get(), 0, SEEK_END) == 0) size = _ftelli64(f.get());
    if (size < 0 || size > kMaxLogoFileBytes || _fseeki64(f.get(), 0, SEEK_SET) != 0) return unreadable();
    std::string head(64, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), f.get()));
    if (std::ferror(f.get())) return unreadable();
    if (std::optional<BmpHeader> hd = bmpHeader(head)) {
      if (Status ok = checkBmp(*hd, size, name); !ok) return fail(ok.error().msg);
      if (hd->h < 0) {
        std::rewind(f.get());
        std::optional<std::string> bytes = readAll(f.get(), kMaxLogoFileBytes);
        if (!bytes) return unreadable();
        return decodeBmp(*bytes, name);
      }
    }
  }

  win::Bitmap bmp(static_cast<HBITMAP>(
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
  BITMAPINFO bi = win::topDown32(w, h);
  win::ScreenDC screen;
  if (GetDIBits(screen.get(), bmp.get(), 0, static_cast<UINT>(h), out.pix.data(), &bi, DIB_RGB_COLORS) == 0)
    return unreadable();
  for (size_t i = 3; i < out.pix.size(); i += 4) out.pix[i] = 0;
  return out;
}

}  // namespace qv
