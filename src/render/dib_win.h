#pragma once
// The bitmap header of the 32-bit rasters that the renderer and the window
// hand to GDI (the pixel layout of rgba and Ticket). Windows only.
#include <windows.h>

namespace qv::win {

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

}  // namespace qv::win
