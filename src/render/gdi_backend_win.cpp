// The text-and-raster backend on Windows: GDI into a top-down 32-bit DIB
// section selected into a memory context.
#include <windows.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/scoped_win.h"
#include "base/wintext.h"
#include "render/dib_win.h"
#include "render/logo_cache.h"
#include "render/raster.h"

namespace qv {

namespace {

// The image stretched into dc at dst with GDI's HALFTONE mode.
void halftoneInto(HDC dc, const rgba& image, const rect& dst) {
  const BITMAPINFO bi = win::topDown32(image.w, image.h);
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, dst.x, dst.y, dst.w, dst.h, 0, 0, image.w, image.h, image.pix.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
}

// The image stretched to w × h as halftoneInto draws it; empty (0 × 0) when
// no bitmap can be made.
rgba halftone(const rgba& image, int w, int h) {
  win::MemoryDC dc;
  const BITMAPINFO bi = win::topDown32(w, h);
  void* bits = nullptr;
  win::Bitmap bmp(dc.get() ? CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr);
  if (!bmp || !bits) return {};
  const win::Selection sel(dc.get(), bmp.get());
  halftoneInto(dc.get(), image, rect{0, 0, w, h});
  GdiFlush();
  const auto* p = static_cast<const std::uint8_t*>(bits);
  return rgba{w, h, std::vector<std::uint8_t>(p, p + static_cast<size_t>(w) * h * 4)};
}

class GdiBackend final : public RasterBackend {
 public:
  // Members go in reverse order: the bitmap is selected out and deleted,
  // the system font selected and the fonts deleted, then the context.
  ~GdiBackend() override = default;

  int createFont(const FontSpec& s) override {
    if (!dc_.get()) return -1;
    HFONT f = CreateFontW(s.wpx > 0 ? s.px : -s.px, s.wpx, 0, 0, s.bold ? FW_BOLD : FW_NORMAL, s.italic, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0,
                          u16(s.face).c_str());
    if (!f) return -1;
    fonts_.emplace_back(f);
    return static_cast<int>(fonts_.size()) - 1;
  }

  void selectFont(int font) override {
    if (font >= 0 && font < static_cast<int>(fonts_.size())) SelectObject(dc_.get(), fonts_[font].get());
  }

  int measure(std::string_view text) override {
    Result<std::wstring> w = utf16(text);
    if (!w || w->empty()) return 0;
    SIZE size{};
    if (!GetTextExtentPoint32W(dc_.get(), w->data(), static_cast<int>(w->size()), &size)) return 0;
    return size.cx;
  }

  bool createRaster(int W, int H) override {
    if (!dc_.get()) return false;
    BITMAPINFO bi = win::topDown32(W, H);
    void* bits = nullptr;
    win::Bitmap bmp(CreateDIBSection(dc_.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bmp || !bits) return false;
    // A bitmap still selected cannot be deleted: the old one is selected
    // out before it goes.
    dibSelection_.select(dc_.get(), bmp.get());
    dib_ = std::move(bmp);
    bits_ = static_cast<const std::uint8_t*>(bits);
    W_ = W;
    H_ = H;
    SetBkMode(dc_.get(), TRANSPARENT);
    SetTextColor(dc_.get(), RGB(0, 0, 0));
    return true;
  }

  void drawText(int x, int y, std::string_view text) override {
    Result<std::wstring> w = utf16(text);
    if (!w || w->empty()) return;
    TextOutW(dc_.get(), x, y, w->data(), static_cast<int>(w->size()));
  }

  void fill(const rect& r, bool black) override {
    PatBlt(dc_.get(), r.x, r.y, r.w, r.h, black ? BLACKNESS : WHITENESS);
  }

  // The logo scaled once to its size and kept (logo_cache.h): stretching
  // is most of the drawing of a ticket with a logo. Where it cannot be
  // scaled apart, it is stretched into the ticket directly, with the same
  // pixels.
  void stretch(const rgba& image, const rect& dst) override {
    if (image.w <= 0 || image.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
    const std::shared_ptr<const rgba> scaled =
        scaledLogo(image, dst.w, dst.h, [&] { return halftone(image, dst.w, dst.h); });
    if (scaled->pix.empty()) {
      halftoneInto(dc_.get(), image, dst);
      return;
    }
    const BITMAPINFO bi = win::topDown32(scaled->w, scaled->h);
    SetDIBitsToDevice(dc_.get(), dst.x, dst.y, static_cast<DWORD>(scaled->w), static_cast<DWORD>(scaled->h), 0, 0, 0,
                      static_cast<UINT>(scaled->h), scaled->pix.data(), &bi, DIB_RGB_COLORS);
  }

  std::vector<std::uint8_t> pixels() override {
    GdiFlush();
    const size_t n = static_cast<size_t>(W_) * H_ * 4;
    return std::vector<std::uint8_t>(bits_, bits_ + n);
  }

 private:
  win::MemoryDC dc_;
  std::vector<win::Font> fonts_;
  // The stock system font, selected now and again when this goes, so that
  // the fonts above, deleted right after, are no longer selected.
  win::Selection systemFont_{dc_.get(), GetStockObject(SYSTEM_FONT)};
  win::Bitmap dib_;
  win::Selection dibSelection_;
  const std::uint8_t* bits_ = nullptr;
  int W_ = 0, H_ = 0;
};

}  // namespace

std::unique_ptr<RasterBackend> platformBackend() { return std::make_unique<GdiBackend>(); }

}  // namespace qv
