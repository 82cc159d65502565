#include "render/png.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "settings/fileio.h"

namespace qv {

namespace {

void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::string encode(int w, int h, int channels, const unsigned char* pixels) {
  std::string out;
  if (w <= 0 || h <= 0 || !stbi_write_png_to_func(append, &out, w, h, channels, pixels, w * channels)) return {};
  return out;
}

bool write(const std::string& path, const std::string& png) {
  files::SaveRules rules;
  rules.writeIntoSpecial = true;
  return !png.empty() && files::saveFile(png, path, rules).has_value();
}

}  // namespace

std::string grayPng(int w, int h, const unsigned char* gray) { return encode(w, h, 1, gray); }

std::string ticketPng(const Ticket& t) {
  if (t.W <= 0 || t.H <= 0) return {};
  std::vector<unsigned char> rgb(static_cast<size_t>(t.W) * t.H * 3);
  for (size_t i = 0, n = static_cast<size_t>(t.W) * t.H; i < n; ++i) {
    rgb[3 * i] = t.Pix[4 * i + 2];
    rgb[3 * i + 1] = t.Pix[4 * i + 1];
    rgb[3 * i + 2] = t.Pix[4 * i];
  }
  return encode(t.W, t.H, 3, rgb.data());
}

std::string monoPng(const Mono& m) {
  if (m.W <= 0) return {};
  int h = m.H > 0 ? m.H : 1;
  std::vector<unsigned char> gray(static_cast<size_t>(m.W) * h, 255);
  for (int y = 0; y < m.H; ++y)
    for (int x = 0; x < m.W; ++x)
      if (m.Black(x, y)) gray[static_cast<size_t>(y) * m.W + x] = 0;
  return encode(m.W, h, 1, gray.data());
}

bool writeGrayPng(const std::string& path, int w, int h, const unsigned char* gray) {
  return write(path, grayPng(w, h, gray));
}

bool writeTicketPng(const std::string& path, const Ticket& t) { return write(path, ticketPng(t)); }

bool writeMonoPng(const std::string& path, const Mono& m) { return write(path, monoPng(m)); }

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
