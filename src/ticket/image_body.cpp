/*
 * Turns rendered head and foot rasters into printer bytes that store them (FS q) and print them by
 * number (FS p). storedImages checks the heights, keeps the non-empty rasters in order, numbers
 * them from 1 and has nvDefine build one definition. imageBody chains rendering, storedImages, a
 * timed definition step and imageParts around the number; storedBlocks picks per model which
 * rasters an upload stores.
 */
#include "ticket/image_body.h"

#include <cassert>
#include <utility>
#include <vector>

#include "layout/blocks.h"
#include "layout/ticket_rules.h"
#include "ticket/text_body.h"

namespace qv {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

void putLE16(Bytes& out, int v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

Bytes printImage(int n) { return Bytes{'\x1C', '\x70', static_cast<char>(n), '\x30'}; }

Bytes nvDefine(std::span<const Mono> images) {
  assert(!images.empty() && images.size() <= 255);
  size_t total = 3;
  // Each image adds 4 header bytes plus 8 × x × y data bytes, and the command adds 3; for W 384
  // and H 100, x is 48 and y 13, so 4 + 4992 = 4996 bytes. The final assert checks this sum.
  for (const Mono& m : images) total += 4 + static_cast<size_t>(m.W / 8) * 8 * ((m.H + 7) / 8);
  Bytes out("\x1C\x71", 2);
  out.reserve(total);
  out += static_cast<char>(images.size());
  for (const Mono& m : images) {
    const int x = m.W / 8, y = (m.H + 7) / 8;
    assert(x >= 1 && x <= 1023 && y >= 1 && y <= 288);
    assert(m.Bits.size() == static_cast<size_t>(m.W) * m.H);
    putLE16(out, x);
    putLE16(out, y);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(8) * x * y, '\0');
    // Walk the raster row by row (the way it lies in memory) and set each
    // dot's bit in its column byte.
    char* data = out.data() + at;
    for (int r = 0; r < m.H; ++r) {
      const std::uint8_t* row = m.Bits.data() + static_cast<size_t>(r) * m.W;
      // Row r falls in band r / 8 at bit 0x80 >> (r & 7), and the bytes of a column lie y apart;
      // with y 13, dot (2, 10) sets bit 0x20 of byte 2 × 13 + 1 = 27.
      const char bit = static_cast<char>(0x80 >> (r & 7));
      char* band = data + r / 8;
      // The loop stops at 8x, so the last W % 8 columns of a width that is not a multiple of 8 are
      // never written.
      for (int c = 0; c < 8 * x; ++c)
        if (row[c]) band[static_cast<size_t>(c) * y] |= bit;
    }
  }
  assert(out.size() == total);
  return out;
}

ImageParts imageParts(const Config& c, int head, int foot) {
  ImageParts p;
  if (head > 0) p.before += printImage(head);
  p.before += lineTight + backFeed(c.BackMM, c.BackCmd) + escAlign(1) + numSize(c);
  // The spacing stays tight until the foot image has been printed.
  p.after = lineTight + "\n" + escAlign(1) + escSize(false, 1, 1);
  if (foot > 0) p.after += printImage(foot);
  p.after += lineDefault + escAlign(0);
  return p;
}

Result<StoredImages> storedImages(const Blocks& b) {
  if (Status ok = checkBlockHeights(b); !ok) return std::unexpected(ok.error());
  std::vector<Mono> images;
  StoredImages s;
  if (b.head.H > 0) {
    images.push_back(b.head);
    s.head = 1;
  }
  if (b.foot.H > 0) {
    images.push_back(b.foot);
    // The foot is image 2 when a head was stored, otherwise image 1.
    s.foot = static_cast<int>(images.size());
  }
  if (!images.empty()) s.define = nvDefine(images);
  return s;
}

milliseconds defineWait(size_t len, int extraSeconds) {
  // Integer division drops the remainder before the model's extra seconds are added.
  return seconds(static_cast<std::int64_t>(len / kStoreBytesPerSecond) + extraSeconds);
}

Result<Blocks> storedBlocks(const Config& c, const LocalTime& now) {
  const int W = static_cast<int>(c.Paper);
  const Blocks none{Mono{W, 0, {}}, Mono{W, 0, {}}};
  switch (modelOf(c.Brand)) {
    case Model::Tuvo: {
      Config r = tuvoConfig(c);
      r.DateMode = DateShown::None;
      return renderBlocks(r, now);
    }
    case Model::Sira:
      return none;
    case Model::Pelo:
      return c.Mode != PrintKind::Image ? none : renderBlocks(c, now);
  }
  // Every Model case returns, so only a value outside the named models reaches here.
  std::unreachable();
}

Result<PeloBody> imageBody(const Config& c, const LocalTime& now) {
  Result<Blocks> blocks = renderBlocks(c, now);
  if (!blocks) return std::unexpected(blocks.error());
  Result<StoredImages> images = storedImages(*blocks);
  if (!images) return std::unexpected(images.error());
  PeloBody body;
  if (!images->define.empty()) {
    const milliseconds wait = defineWait(images->define.size(), 2);
    body.setup.push_back(step{std::move(images->define), wait});
  }
  ImageParts p = imageParts(c, images->head, images->foot);
  body.before = std::move(p.before);
  body.after = std::move(p.after);
  return body;
}

}  // namespace qv
