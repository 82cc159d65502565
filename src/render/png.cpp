#include "render/png.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <vector>

namespace qv {

bool writeGrayPng(const std::string& path, int w, int h, const unsigned char* gray) {
  if (w <= 0 || h <= 0) return false;
  return stbi_write_png(path.c_str(), w, h, 1, gray, w) != 0;
}

bool writeTicketPng(const std::string& path, const Ticket& t) {
  if (t.W <= 0 || t.H <= 0) return false;
  std::vector<unsigned char> rgb(static_cast<size_t>(t.W) * t.H * 3);
  for (size_t i = 0, n = static_cast<size_t>(t.W) * t.H; i < n; ++i) {
    rgb[3 * i] = t.Pix[4 * i + 2];
    rgb[3 * i + 1] = t.Pix[4 * i + 1];
    rgb[3 * i + 2] = t.Pix[4 * i];
  }
  return stbi_write_png(path.c_str(), t.W, t.H, 3, rgb.data(), t.W * 3) != 0;
}

bool writeMonoPng(const std::string& path, const Mono& m) {
  if (m.W <= 0) return false;
  int h = m.H > 0 ? m.H : 1;
  std::vector<unsigned char> gray(static_cast<size_t>(m.W) * h, 255);
  for (int y = 0; y < m.H; ++y)
    for (int x = 0; x < m.W; ++x)
      if (m.Black(x, y)) gray[static_cast<size_t>(y) * m.W + x] = 0;
  return writeGrayPng(path, m.W, h, gray.data());
}

bool readMonoPng(const std::string& path, Mono& out) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 1);
  if (!data) return false;
  out.W = w;
  out.H = h;
  out.Bits.assign(static_cast<size_t>(w) * h, 0);
  for (size_t i = 0; i < out.Bits.size(); ++i) out.Bits[i] = data[i] < 128;
  stbi_image_free(data);
  return true;
}

}  // namespace qv
