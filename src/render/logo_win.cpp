// The BMP path of loadLogo on Windows: the system's own BMP loader, then the
// pixels converted to 32-bit top-down rows against the screen context.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/scoped_win.h"
#include "base/wintext.h"
#include "render/dib_win.h"
#include "render/logo_bytes.h"
#include "render/logo_internal.h"
#include "render/logo_reduce.h"
#include "settings/fileio.h"

namespace qv {

Result<rgba> loadBmpLogo(const std::string& path) {
  const std::string name = logoFileName(path);
  auto unreadable = [&] { return fail(fillMsg(kMsgBmpUnreadable, {name})); };
  // The header and the file's size are looked at first: a damaged or huge
  // file is refused before the loader allocates it. Files with rows from
  // the top, which LoadImageW refuses (Windows 10 and later) or loads black
  // (Wine), and files kept smaller than they are (logo_reduce.h), which
  // LoadImageW would load whole, are decoded here. Others are read by
  // LoadImageW.
  {
    std::expected<files::FileReader, files::ReadFault> file = files::FileReader::open(path, kMaxLogoFileBytes);
    if (!file) return unreadable();
    LogoBytes in(*file);
    std::uint8_t head[64];
    const std::size_t got = in.read(head, sizeof head);
    if (std::optional<BmpHeader> hd = bmpHeader(std::string_view(reinterpret_cast<const char*>(head), got))) {
      if (Status ok = checkBmp(*hd, file->size(), name); !ok) return fail(ok.error().msg);
      const auto w = static_cast<std::uint32_t>(hd->w), h = static_cast<std::uint32_t>(std::abs(hd->h));
      if (hd->h < 0 || keptSize(w, h) != KeptSize{w, h}) return decodeBmpFile(path);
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
