#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

#include "render/logo_internal.h"
#include "render/png_decode.h"
#include "render/render.h"
#include "render/stb_limit.h"
#include "settings/fileio.h"

namespace qv {

namespace {

bool hasBmpExtension(std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find_first_of("/\\", dot) != std::string_view::npos) return false;
  std::string_view ext = path.substr(dot);
  if (ext.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    char c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ".bmp"[i]) return false;
  }
  return true;
}

std::uint32_t le32(std::string_view b, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

int le16(std::string_view b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

bool startsWith(std::string_view b, std::string_view sig) { return b.substr(0, sig.size()) == sig; }

// A truncated JPEG decodes without complaint into grey rows; one whose first
// scan is never followed by the end-of-image marker is damaged.
bool jpegComplete(std::string_view b) {
  size_t i = 2;
  while (i + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[i]) != 0xFF) return false;
    const unsigned char m = static_cast<unsigned char>(b[i + 1]);
    if (m == 0xFF) {
      ++i;  // fill byte before a marker
    } else if (m == 0xDA) {
      return b.find(std::string_view("\xFF\xD9", 2), i + 2) != std::string_view::npos;
    } else if (m == 0xD9) {
      return false;
    } else if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;  // markers without a length
    } else {
      i += 2 + static_cast<size_t>(static_cast<unsigned char>(b[i + 2]) << 8 | static_cast<unsigned char>(b[i + 3]));
    }
  }
  return false;
}

// stb_image builds each Huffman table of a DHT segment into room for 256
// codes without checking the count the file gives (up to 16 × 255): such a
// table would be written past its buffer, by stbi_info as well. Every DHT
// segment the decoder can reach is checked first, walking the file as it
// does: segments by their lengths, stray bytes between them skipped up to
// the next 0xFF (it does so before the frame header and gives up after it),
// and after a scan's header its entropy-coded data up to the marker that
// ends it. Bytes past the end count as 0, as the decoder reads them.
bool jpegTablesFit(std::string_view b) {
  const auto at = [&](size_t i) -> unsigned { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; };
  size_t i = 2;
  while (i + 1 < b.size()) {
    if (at(i) != 0xFF) {
      ++i;
      continue;
    }
    const unsigned m = at(i + 1);
    if (m == 0xFF) {
      ++i;
      continue;
    }
    if (m == 0xD9) return true;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    const size_t len = at(i + 2) << 8 | at(i + 3);
    const size_t end = i + 2 + len;
    if (m == 0xC4) {
      for (size_t t = i + 4; t < end && t < b.size();) {
        size_t n = 0;
        for (size_t k = 1; k <= 16; ++k) n += at(t + k);
        if (n > 256) return false;
        t += 17 + n;
      }
    }
    i = end;
    if (m == 0xDA) {
      // Entropy-coded data: 0xFF is followed by 00 (a stuffed byte), a
      // restart marker or more 0xFF; anything else is the next marker.
      while (i + 1 < b.size()) {
        if (at(i) == 0xFF && at(i + 1) != 0 && at(i + 1) != 0xFF && (at(i + 1) < 0xD0 || at(i + 1) > 0xD7)) break;
        ++i;
      }
    }
  }
  return true;
}

struct StbFree {
  void operator()(void* p) const { stbi_image_free(p); }
};

// JPEG through stb_image; its pixels are opaque, but go through the same
// compositing as PNG pixels all the same.
Result<rgba> decodeJpeg(std::string_view bytes) {
  if (bytes.size() > INT_MAX || !jpegTablesFit(bytes)) return fail(kMsgUndecodable);
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &n) || w <= 0 || h <= 0) return fail(kMsgUndecodable);
  if (std::int64_t{w} * h > kMaxLogoPixels) return fail(kMsgUndecodable);
  if (!jpegComplete(bytes)) return fail(kMsgUndecodable);

  // Room for the largest buffer a sound file of this size needs, no more.
  StbAllocLimit limit(static_cast<size_t>(w) * h * 8 + 8 * (static_cast<size_t>(w) + h) + 2 * bytes.size() +
                      (size_t{1} << 20));
  int dw = 0, dh = 0;
  std::unique_ptr<stbi_uc, StbFree> px(stbi_load_from_memory(data, len, &dw, &dh, &n, 4));
  if (!px || dw != w || dh != h) return fail(kMsgUndecodable);
  rgba out;
  out.w = w;
  out.h = h;
  const size_t count = static_cast<size_t>(w) * h;
  out.pix.resize(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const stbi_uc* s = px.get() + i * 4;
    const std::uint32_t a = s[3] * 257u;  // 8-bit samples widened to 16 bits
    out.pix[i * 4 + 0] = overWhite(s[2] * 257u, a);
    out.pix[i * 4 + 1] = overWhite(s[1] * 257u, a);
    out.pix[i * 4 + 2] = overWhite(s[0] * 257u, a);
    out.pix[i * 4 + 3] = 0;
  }
  return out;
}

Result<rgba> decodeLogo(std::string_view bytes) {
  if (startsWith(bytes, std::string_view("\x89PNG\r\n\x1a\n", 8))) return decodePngLogo(bytes);
  if (startsWith(bytes, "\xFF\xD8\xFF")) return decodeJpeg(bytes);
  return fail(kMsgUndecodable);
}

}  // namespace

std::string logoFileName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::optional<BmpHeader> bmpHeader(std::string_view b) {
  if (b.size() < 26 || !startsWith(b, "BM")) return std::nullopt;
  BmpHeader h;
  h.offset = le32(b, 10);
  h.size = le32(b, 14);
  if (h.size == 12) {
    h.w = le16(b, 18);
    h.h = le16(b, 20);
    h.bpp = le16(b, 24);
    return h;
  }
  if (h.size < 40 || b.size() < 34) return std::nullopt;
  h.w = static_cast<std::int32_t>(le32(b, 18));
  h.h = static_cast<std::int32_t>(le32(b, 22));
  h.bpp = le16(b, 28);
  h.compression = le32(b, 30);
  return h;
}

Status checkBmp(const BmpHeader& h, std::int64_t fileSize, std::string_view name) {
  if (h.w <= 0 || h.h == 0) return fail(kMsgBmpInvalid);
  const std::int64_t rows = h.h < 0 ? -h.h : h.h;
  if (h.w * rows > kMaxLogoPixels) return fail(fillMsg(kMsgBmpUnreadable, {name}));
  // Uncompressed rows must all be there; a short file is damaged.
  if (h.compression == 0 || h.compression == 3) {
    const std::int64_t row = (h.w * h.bpp + 31) / 32 * 4;
    if (h.offset + row * rows > fileSize) return fail(fillMsg(kMsgBmpUnreadable, {name}));
  }
  return {};
}

Result<rgba> decodeBmp(std::string_view bytes, std::string_view name) {
  auto unreadable = [&] { return fail(fillMsg(kMsgBmpUnreadable, {name})); };
  std::optional<BmpHeader> hd = bmpHeader(bytes);
  if (!hd || bytes.size() > INT_MAX) return unreadable();
  if (Status ok = checkBmp(*hd, static_cast<std::int64_t>(bytes.size()), name); !ok) return fail(ok.error().msg);

  const std::int64_t w = hd->w, h = hd->h < 0 ? -hd->h : hd->h;
  StbAllocLimit limit(static_cast<size_t>(w * h) * 8 + (size_t{1} << 20));
  int dw = 0, dh = 0, n = 0;
  // Three channels: the alpha of 32-bit files is dropped, as Windows does.
  std::unique_ptr<stbi_uc, StbFree> px(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                             static_cast<int>(bytes.size()), &dw, &dh, &n, 3));
  if (!px || dw != w || dh != h) return unreadable();
  rgba out;
  out.w = dw;
  out.h = dh;
  out.pix.resize(static_cast<size_t>(dw) * dh * 4);
  for (size_t i = 0, count = static_cast<size_t>(dw) * dh; i < count; ++i) {
    out.pix[i * 4 + 0] = px.get()[i * 3 + 2];
    out.pix[i * 4 + 1] = px.get()[i * 3 + 1];
    out.pix[i * 4 + 2] = px.get()[i * 3 + 0];
    out.pix[i * 4 + 3] = 0;
  }
  return out;
}

std::optional<std::string> readAll(std::FILE* f, std::int64_t limit) {
  std::string out;
  // ftell fails past 2 GB on Windows; the loop below then reads what there is.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    size = std::ftell(f);
    if (std::fseek(f, 0, SEEK_SET) != 0) return std::nullopt;
  }
  if (size > limit) return std::nullopt;
  if (size >= 0) {
    out.resize_and_overwrite(static_cast<size_t>(size), [f](char* p, size_t n) { return std::fread(p, 1, n, f); });
    if (std::ferror(f)) return std::nullopt;
    if (out.size() < static_cast<size_t>(size) || std::feof(f)) return out;
  }
  char buf[1 << 16];
  for (;;) {
    size_t got = std::fread(buf, 1, sizeof buf, f);
    if (got == 0) break;
    if (static_cast<std::int64_t>(out.size() + got) > limit) return std::nullopt;
    out.append(buf, got);
  }
  if (std::ferror(f)) return std::nullopt;
  return out;
}

Result<rgba> loadLogo(const std::string& path) {
  if (hasBmpExtension(path)) return loadBmpLogo(path);
  // Only a regular file is read: a FIFO is never waited on, a device never
  // read without end.
  std::expected<std::string, files::ReadFault> bytes = files::readRegular(path, kMaxLogoFileBytes);
  if (!bytes && bytes.error() == files::ReadFault::TooLarge) return fail(kMsgUndecodable);
  if (!bytes) return fail(fillMsg(kMsgCannotOpen, {logoFileName(path)}));
  return decodeLogo(*bytes);
}

}  // namespace qv
