#pragma once
// Owners of the GDI handles the renderer creates (each releases its handle
// when it goes out of scope; none can be copied), and the bitmap header the
// renderer uses throughout. Windows only.
#include <windows.h>

namespace qv::gdi {

// A GDI object the renderer created (font, bitmap), deleted with DeleteObject.
template <class H>
class Object {
 public:
  explicit Object(H h = nullptr) : h_(h) {}
  Object(Object&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Object& operator=(Object&&) = delete;
  ~Object() {
    if (h_) DeleteObject(h_);
  }
  H get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  H h_;
};

// A memory device context, deleted with DeleteDC.
class MemoryDC {
 public:
  MemoryDC() : dc_(CreateCompatibleDC(nullptr)) {}
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  ~MemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// The screen's context from GetDC(NULL), released with ReleaseDC.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  ~ScreenDC() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects an object into a context and selects the previous one back.
class Selection {
 public:
  Selection() = default;
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() { restore(); }
  void select(HDC dc, HGDIOBJ obj) {
    restore();
    HGDIOBJ old = SelectObject(dc, obj);
    if (old && old != HGDI_ERROR) {
      dc_ = dc;
      old_ = old;
    }
  }
  void restore() {
    if (dc_) SelectObject(dc_, old_);
    dc_ = nullptr;
    old_ = nullptr;
  }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The header of a w × h 32-bit top-down device-independent bitmap.
inline BITMAPINFO topDown32(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

}  // namespace qv::gdi
