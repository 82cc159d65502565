#include <cstring>
#include <string>

#include "render/bmp_decode.h"
#include "render/jpeg_decode.h"
#include "render/logo_bytes.h"
#include "render/logo_internal.h"
#include "render/png_decode.h"
#include "render/render.h"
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

}  // namespace

Result<rgba> decodeLogo(LogoBytes& in) {
  // By content, whatever the name says: the first bytes are at hand
  // before anything is taken.
  const std::string_view head = in.peek();
  if (startsWith(head, std::string_view("\x89PNG\r\n\x1a\n", 8))) return decodePngLogo(in);
  if (startsWith(head, "\xFF\xD8\xFF")) return decodeJpegLogo(in);
  return fail(kMsgUndecodable);
}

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
  if (h.w > kMaxLogoSide || rows > kMaxLogoSide || h.w * rows > kMaxLogoPixels)
    return fail(fillMsg(kMsgBmpUnreadable, {name}));
  // Uncompressed rows must all be there; a short file is damaged.
  if (h.compression == 0 || h.compression == 3) {
    const std::int64_t row = (h.w * h.bpp + 31) / 32 * 4;
    if (h.offset + row * rows > fileSize) return fail(fillMsg(kMsgBmpUnreadable, {name}));
  }
  return {};
}

Result<rgba> decodeBmpFile(const std::string& path) {
  const std::string name = logoFileName(path);
  // Only a regular file is read, of a size a logo may have.
  std::expected<files::FileReader, files::ReadFault> file = files::FileReader::open(path, kMaxLogoFileBytes);
  if (!file) return fail(fillMsg(kMsgBmpUnreadable, {name}));
  LogoBytes in(*file);
  return decodeBmp(in, name);
}

Result<rgba> loadLogo(const std::string& path) {
  if (hasBmpExtension(path)) return loadBmpLogo(path);
  // Only a regular file is read: a FIFO is never waited on, a device never
  // read without end; a file larger than any logo is refused from its size.
  std::expected<files::FileReader, files::ReadFault> file = files::FileReader::open(path, kMaxLogoFileBytes);
  if (!file && file.error() == files::ReadFault::TooLarge) return fail(kMsgUndecodable);
  if (!file) return fail(fillMsg(kMsgCannotOpen, {logoFileName(path)}));
  LogoBytes in(*file);
  return decodeLogo(in);
}

}  // namespace qv
