// quorvan-cli qr: standard input as a QR Code symbol, as text rows or a PNG.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "qr/qr.h"
#include "render/png.h"

namespace qv::cli {
namespace {

// Each side of the PNG gets 4 modules of white, so 8 modules are added to the width and to the
// height.
constexpr int kQuietZone = 4;  // light modules around the symbol in the PNG
constexpr int kMaxScale = 64;

constexpr const char* kUsageText =
    "Usage: quorvan-cli qr [--png FILE [--scale N]] < data\n"
    "Encodes the bytes of standard input, exactly as they are, as a QR Code\n"
    "symbol (byte mode, level M, the smallest version that holds them, at most\n"
    "2331 bytes).\n"
    "\n"
    "Without --png, prints the symbol one line per row, 1 for a dark module and\n"
    "0 for a light one.\n"
    "\n"
    "Options:\n"
    "  --png FILE   write the symbol as a grey PNG with a 4-module quiet zone\n"
    "  --scale N    pixels per module in the PNG, 1 to 64 (default 4)\n"
    "  --help       show this text\n"
    "\n"
    "The PNG replaces FILE in one step (through a temporary file beside it), so\n"
    "a failed write leaves no partial file.\n"
    "\n"
    "Exit status: 0 done, 1 the data does not fit (more is not even read) or\n"
    "the file cannot be written, 2 bad options.\n";

// The text is built in one string and written with a single fwrite. The reserve counts Size digits
// plus a newline per row: 21 × 22 = 462 bytes for a 21-module symbol.
void writeRows(const QR& q) {
  std::string out;
  out.reserve(static_cast<size_t>(q.Size()) * static_cast<size_t>(q.Size() + 1));
  for (int y = 0; y < q.Size(); ++y) {
    for (std::uint8_t dark : q.row(y)) out += dark ? '1' : '0';
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// The side is (Size + 2 × 4) × scale, e.g. (21 + 8) × 4 = 116 pixels. All pixels start at 255
// (light), and each dark module becomes a scale × scale square of 0, shifted by the quiet zone.
std::string pngOf(const QR& q, int scale) {
  const int side = (q.Size() + 2 * kQuietZone) * scale;
  std::vector<unsigned char> gray(static_cast<size_t>(side) * side, 255);
  for (int y = 0; y < q.Size(); ++y)
    for (int x = 0; x < q.Size(); ++x) {
      if (!q.Get(x, y)) continue;
      for (int py = 0; py < scale; ++py) {
        // Pixel row (y + 4) × scale + py, times side, gives the row's first byte; the fill then
        // starts at the module's column offset.
        unsigned char* row = &gray[static_cast<size_t>((y + kQuietZone) * scale + py) * side];
        std::fill_n(row + (x + kQuietZone) * scale, scale, 0);
      }
    }
  return grayPng(side, side, gray.data());
}

}  // namespace

int cmdQr(Args& a) {
  if (a.help()) {
    usage(kUsageText);
    return kOk;
  }
  const auto png = a.value("png");
  const auto scaleText = a.value("scale");
  int scale = 4;
  if (scaleText) {
    const char* end = scaleText->data() + scaleText->size();
    auto [p, ec] = std::from_chars(scaleText->data(), end, scale);
    // The range is checked first, so "--scale 0" without --png reports the bad number rather than
    // the missing --png; a valid --scale alone is still an error.
    if (ec != std::errc() || p != end || scale < 1 || scale > kMaxScale)
      a.error("--scale wants a whole number from 1 to " + std::to_string(kMaxScale) + ", got " + *scaleText);
    else if (!png)
      a.error("--scale needs --png");
  }
  if (png && png->empty()) a.error("--png needs a file name");
  if (a.bad()) return kUsage;

  // Input beyond kQRMaxBytes is not read; that ends with status 1.
  const std::optional<std::string> data = readStdin(a, kQRMaxBytes, "nội dung mã QR quá dài (%s, tối đa 2331)");
  if (!data) return kFailed;
  // A failure from EncodeQR is printed with its own message and gives status 1.
  const auto symbol = EncodeQR(*data);
  if (!symbol) {
    std::fprintf(stderr, "quorvan-cli qr: %s\n", symbol.error().msg.c_str());
    return kFailed;
  }
  if (png) return writeOutput(a, *png, pngOf(*symbol, scale)) ? kOk : kFailed;
  writeRows(*symbol);
  return kOk;
}

}  // namespace qv::cli
