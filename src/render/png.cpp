#include "render/png.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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

// The streamed encoder looks for runs only: a black-and-white picture is
// made of them, and the search for longer matches costs a printer that
// writes slips as fast as it is sent them several times the time for
// hardly a smaller file.
constexpr int kStreamWindowBits = 15, kStreamMemLevel = 8;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kBlack = 0, kWhite = 255;
constexpr std::size_t kDeflateOut = std::size_t{64} << 10;
// The compressed rows go into IDAT chunks of at most this size (a chunk
// holds under 2 GiB).
constexpr std::size_t kIdatChunk = std::size_t{1} << 20;

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// One chunk: length, type, data, and the CRC of type and data.
void chunk(std::string& out, const char (&type)[5], std::string_view data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t from = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* p = reinterpret_cast<const Bytef*>(out.data() + from);
  put32(out, static_cast<std::uint32_t>(crc32(0L, p, static_cast<uInt>(out.size() - from))));
}

// A deflate stream owned for one encoding: ended on every way out.
class Deflater {
 public:
  Deflater() {
    ready_ = deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kStreamWindowBits, kStreamMemLevel, Z_RLE) == Z_OK;
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater() {
    if (ready_) deflateEnd(&z_);
  }

  // Compresses in onto out; flush Z_FINISH ends the stream. False on a
  // failure of zlib.
  bool put(std::span<const std::uint8_t> in, int flush, std::string& out) {
    if (!ready_) return false;
    z_.next_in = const_cast<Bytef*>(in.data());  // zlib's interface is not const; it only reads
    z_.avail_in = static_cast<uInt>(in.size());
    for (;;) {
      z_.next_out = buf_.data();
      z_.avail_out = static_cast<uInt>(buf_.size());
      const int r = deflate(&z_, flush);
      if (r == Z_STREAM_ERROR) return false;
      out.append(reinterpret_cast<const char*>(buf_.data()), buf_.size() - z_.avail_out);
      if (flush == Z_FINISH ? r == Z_STREAM_END : z_.avail_out != 0) return true;
    }
  }

 private:
  z_stream z_{};
  bool ready_ = false;
  std::array<Bytef, kDeflateOut> buf_{};
};

}  // namespace

std::string packedMonoPng(int w, int h, std::span<const std::uint8_t> rows) {
  if (w <= 0 || h <= 0) return {};
  const std::size_t stride = (static_cast<std::size_t>(w) + 7) / 8;
  if (rows.size() / stride < static_cast<std::size_t>(h)) return {};
  // Each row goes through deflate as it is unpacked, after its filter byte;
  // a white row (most of a long slip) is not unpacked at all.
  std::vector<std::uint8_t> line(static_cast<std::size_t>(w) + 1), white(line.size(), kWhite);
  line[0] = white[0] = kFilterNone;
  Deflater z;
  std::string idat;
  for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
    const std::span<const std::uint8_t> row = rows.subspan(y * stride, stride);
    const bool blank = std::ranges::all_of(row, [](std::uint8_t b) { return b == 0; });
    for (std::size_t x = 0; !blank && x < static_cast<std::size_t>(w); ++x)
      line[x + 1] = (row[x / 8] & (0x80 >> (x % 8))) ? kBlack : kWhite;
    if (!z.put(blank ? white : line, Z_NO_FLUSH, idat)) return {};
  }
  if (!z.put({}, Z_FINISH, idat)) return {};
  static constexpr char kSignature[] = "\x89PNG\r\n\x1A\n";
  constexpr std::uint8_t kDepth = 8, kGrey = 0, kStandard = 0, kNoInterlace = 0;
  std::string header;
  put32(header, static_cast<std::uint32_t>(w));
  put32(header, static_cast<std::uint32_t>(h));
  for (std::uint8_t b : {kDepth, kGrey, kStandard, kStandard, kNoInterlace}) header += static_cast<char>(b);
  std::string out(kSignature, sizeof kSignature - 1);
  chunk(out, "IHDR", header);
  for (std::size_t at = 0; at < idat.size(); at += kIdatChunk)
    chunk(out, "IDAT", std::string_view(idat).substr(at, kIdatChunk));
  chunk(out, "IEND", {});
  return out;
}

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
