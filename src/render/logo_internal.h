#pragma once
// Pieces of loadLogo shared by the portable part and the platform parts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "render/types.h"

namespace qv {

// Images past this many pixels, or wider or taller than this, are refused
// from their header, before their pixels are read.
inline constexpr std::int64_t kMaxLogoPixels = std::int64_t{64} << 20;
inline constexpr std::uint32_t kMaxLogoSide = 65535;
// Files past this size are refused from their size, unread: no logo needs
// more (a 64-megapixel photograph is a fraction of it).
inline constexpr std::int64_t kMaxLogoFileBytes = std::int64_t{64} << 20;

inline constexpr const char* kMsgBmpUnreadable = "không đọc được file logo %s";
inline constexpr const char* kMsgBmpInvalid = "file logo không hợp lệ";
inline constexpr const char* kMsgCannotOpen = "không mở được file logo %s";
inline constexpr const char* kMsgUndecodable = "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)";

// One colour channel over white: a 16-bit colour c at 16-bit alpha a is
// premultiplied (c × a / 65535) and then gives (premultiplied + 65535 − a)
// / 256. (Multiplying by a a second time would darken every half-transparent
// colour.) Opaque keeps the top byte of c; alpha 0 gives 255.
inline std::uint8_t overWhite(std::uint32_t c, std::uint32_t a) {
  return static_cast<std::uint8_t>((c * a / 65535 + 65535 - a) / 256);
}

// The file name without its folders (after the last slash or backslash).
std::string logoFileName(std::string_view path);

// The fields of a BMP file header that decide whether it can be loaded.
struct BmpHeader {
  std::uint32_t offset = 0;  // of the pixel data
  std::uint32_t size = 0;    // of the info header: 12, 40 or more
  std::int64_t w = 0;
  std::int64_t h = 0;  // negative: rows from the top
  int bpp = 0;
  std::uint32_t compression = 0;  // 0 none, 3 bit fields, others packed
};

// Nothing when the bytes do not start with a BMP header.
std::optional<BmpHeader> bmpHeader(std::string_view bytes);

// Refuses, with the BMP messages, a header without width or height
// ("file logo không hợp lệ"), one declaring more than kMaxLogoPixels or a
// side over kMaxLogoSide, and a
// file too short for the uncompressed rows it declares (both "không đọc
// được file logo %s", name being the file name).
Status checkBmp(const BmpHeader& h, std::int64_t fileSize, std::string_view name);

// The BMP file at path through decodeBmp (bmp_decode.h), with the BMP
// messages; a file over kMaxLogoFileBytes, or that is not a regular file,
// is refused unread.
Result<rgba> decodeBmpFile(const std::string& path);

// A PNG or JPEG file by its content (png_decode.h, jpeg_decode.h); anything
// else is "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)".
class LogoBytes;
Result<rgba> decodeLogo(LogoBytes& in);

// The platform's BMP path: the file as a top-down blue-green-red-0 raster,
// or the BMP messages.
Result<rgba> loadBmpLogo(const std::string& path);

}  // namespace qv
