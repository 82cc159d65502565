#pragma once
// Owners of Windows handles: each closes, deletes or releases its handle
// when it goes out of scope, so no early return leaks one. None can be
// copied; all can be moved. Every owner is a Scoped<Handle, Free>; the few
// that need more than the handle to let it go (a selection remembers its
// context, a window class its module) carry that in their Free. Windows
// only.
#include <windows.h>

#include <type_traits>
#include <utility>

namespace qv::win {

// Owns a handle and lets it go with Free (a small function object, usually
// stateless) unless it is null (or, for kernel handles, INVALID_HANDLE_VALUE).
template <class H, class Free>
class Scoped {
 public:
  Scoped() = default;
  explicit Scoped(H h, Free free = Free{}) : h_(h), free_(free) {}
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  Scoped(Scoped&& o) noexcept : h_(std::exchange(o.h_, H{})), free_(o.free_) {}
  Scoped& operator=(Scoped&& o) noexcept {
    if (this != &o) {
      reset(std::exchange(o.h_, H{}));
      free_ = o.free_;
    }
    return *this;
  }
  ~Scoped() { reset(); }

  H get() const { return h_; }
  explicit operator bool() const { return valid(h_); }
  // Lets the owned handle go, then owns h (with the same Free).
  void reset(H h = H{}) {
    if (valid(h_)) free_(h_);
    h_ = h;
  }
  // Gives the handle up without letting it go.
  H release() { return std::exchange(h_, H{}); }

 private:
  static bool valid(H h) {
    if constexpr (std::is_same_v<H, HANDLE>)
      return h != nullptr && h != INVALID_HANDLE_VALUE;
    else
      return h != H{};
  }
  H h_{};
  [[no_unique_address]] Free free_{};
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
struct DeleteDCFn {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ReleaseScreenDCFn {
  void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
// Selects the object that was selected before back into its context.
struct SelectBackFn {
  HDC dc = nullptr;
  void operator()(HGDIOBJ previous) const { SelectObject(dc, previous); }
};
struct UnregisterClassFn {
  HINSTANCE module = nullptr;
  void operator()(const wchar_t* name) const { UnregisterClassW(name, module); }
};
struct LocalFreeFn {
  void operator()(void* p) const { LocalFree(p); }
};
struct DestroyMenuFn {
  void operator()(HMENU h) const { DestroyMenu(h); }
};
struct RegCloseKeyFn {
  void operator()(HKEY h) const { RegCloseKey(h); }
};

// A kernel object handle (mutex, file, process, thread).
using UniqueHandle = Scoped<HANDLE, CloseHandleFn>;
// A GDI object the program created (font, brush, pen, bitmap).
template <class H>
using GdiObject = Scoped<H, DeleteObjectFn>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using Bitmap = GdiObject<HBITMAP>;
// An icon loaded without LR_SHARED (shared system icons are never destroyed,
// so they are kept as plain HICON values instead).
using Icon = Scoped<HICON, DestroyIconFn>;
// A registered window class (by name), unregistered from its module.
using WindowClass = Scoped<const wchar_t*, UnregisterClassFn>;
// A menu that belongs to no window (a popup menu).
using Menu = Scoped<HMENU, DestroyMenuFn>;
// An open registry key.
using RegKey = Scoped<HKEY, RegCloseKeyFn>;

// A memory device context compatible with the screen; null when it cannot
// be made.
class MemoryDC : public Scoped<HDC, DeleteDCFn> {
 public:
  MemoryDC() : Scoped(CreateCompatibleDC(nullptr)) {}
};

// The screen's context from GetDC(NULL); null when it cannot be had.
class ScreenDC : public Scoped<HDC, ReleaseScreenDCFn> {
 public:
  ScreenDC() : Scoped(GetDC(nullptr)) {}
};

// Selects an object into a context and, when it goes or selects another,
// selects the previous one back. A failed selection leaves nothing to undo.
class Selection {
 public:
  Selection() = default;
  Selection(HDC dc, HGDIOBJ obj) { select(dc, obj); }
  void select(HDC dc, HGDIOBJ obj) {
    restore();
    HGDIOBJ previous = SelectObject(dc, obj);
    if (previous && previous != HGDI_ERROR) previous_ = Scoped<HGDIOBJ, SelectBackFn>(previous, SelectBackFn{dc});
  }
  void restore() { previous_.reset(); }

 private:
  Scoped<HGDIOBJ, SelectBackFn> previous_;
};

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

}  // namespace qv::win
