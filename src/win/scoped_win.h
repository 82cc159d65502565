#pragma once
// Small owners of the window's Windows handles: each closes, deletes or
// releases its handle when it goes out of scope, so no early return leaks
// one. None can be copied; all can be moved. (Device contexts and
// selections use the renderer's owners in render/gdi_scoped_win.h.)
#include <windows.h>

#include <type_traits>
#include <utility>

namespace qv::win {

// Owns a handle and frees it with Free (a stateless functor) unless it is
// null (or, for kernel handles, INVALID_HANDLE_VALUE).
template <class H, class Free>
class Scoped {
 public:
  Scoped() = default;
  explicit Scoped(H h) : h_(h) {}
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  Scoped(Scoped&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
  Scoped& operator=(Scoped&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, H{}));
    return *this;
  }
  ~Scoped() { reset(); }

  H get() const { return h_; }
  explicit operator bool() const { return valid(h_); }
  void reset(H h = H{}) {
    if (valid(h_)) Free{}(h_);
    h_ = h;
  }
  H release() { return std::exchange(h_, H{}); }

 private:
  static bool valid(H h) {
    if constexpr (std::is_same_v<H, HANDLE>)
      return h != nullptr && h != INVALID_HANDLE_VALUE;
    else
      return h != H{};
  }
  H h_{};
};

struct CloseHandleFn {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
struct DeleteObjectFn {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct DestroyIconFn {
  void operator()(HICON h) const { DestroyIcon(h); }
};

// A kernel object handle (mutex, file, process, thread).
using UniqueHandle = Scoped<HANDLE, CloseHandleFn>;
// A GDI object the program created (font, brush, pen, bitmap).
template <class H>
using GdiObject = Scoped<H, DeleteObjectFn>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
// An icon loaded without LR_SHARED (shared system icons are never destroyed,
// so they are kept as plain HICON values instead).
using Icon = Scoped<HICON, DestroyIconFn>;

// The painting context of a window between BeginPaint and EndPaint.
class PaintDC {
 public:
  explicit PaintDC(HWND w) : w_(w) { dc_ = BeginPaint(w, &ps_); }
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  ~PaintDC() { EndPaint(w_, &ps_); }
  HDC get() const { return dc_; }

 private:
  HWND w_;
  PAINTSTRUCT ps_{};
  HDC dc_ = nullptr;
};

// A registered window class, unregistered when the owner goes.
class WindowClass {
 public:
  WindowClass() = default;
  WindowClass(const wchar_t* name, HINSTANCE inst) : name_(name), inst_(inst) {}
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;
  WindowClass(WindowClass&& o) noexcept
      : name_(std::exchange(o.name_, nullptr)), inst_(std::exchange(o.inst_, nullptr)) {}
  WindowClass& operator=(WindowClass&& o) noexcept {
    if (this != &o) {
      reset();
      name_ = std::exchange(o.name_, nullptr);
      inst_ = std::exchange(o.inst_, nullptr);
    }
    return *this;
  }
  ~WindowClass() { reset(); }
  explicit operator bool() const { return name_ != nullptr; }

 private:
  void reset() {
    if (name_) UnregisterClassW(name_, inst_);
    name_ = nullptr;
  }
  const wchar_t* name_ = nullptr;
  HINSTANCE inst_ = nullptr;
};

}  // namespace qv::win
