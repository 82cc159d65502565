#pragma once
// A logo kept at the size it is drawn from, whatever the size of its file:
// the decoders hand their rows to a Reducer as they decode them, and only
// the reduced raster is ever held whole. Internal to the render library;
// exposed for its tests.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/types.h"

namespace qv {

// No logo is drawn wider than the widest paper (80 mm, 576 dots).
inline constexpr std::uint32_t kWidestDrawnLogo = 576;
// The most pixels a decoded logo is kept with (8 MiB of raster). A logo
// drawn on a ticket that can be stored (at most 576 × 2304 dots) never
// needs more, whatever its proportions.
inline constexpr std::uint64_t kMaxKeptPixels = std::uint64_t{1} << 21;

struct KeptSize {
  std::uint32_t w = 0, h = 0;
  bool operator==(const KeptSize&) const = default;
};

// The size a w × h picture is kept at: its own when it is narrower than
// twice the widest drawn logo and within kMaxKeptPixels (every logo of a
// usual size, kept as it is); otherwise reduced by the smallest whole factor
// that brings it under twice that width and within kMaxKeptPixels, so that
// it is still at least as wide as it is drawn (unless its proportions make
// it too tall to draw from anyway). w and h from 1.
KeptSize keptSize(std::uint32_t w, std::uint32_t h);

// Gathers the rows of a picture, in any order, into the raster it is kept
// as: each kept pixel is the rounded mean of the block of input pixels it
// stands for (blocks of k or k + 1 pixels a side, splitting the input
// evenly). When the kept size is the input's own, the pixels are kept as
// they come. Memory: the kept raster, plus running sums for the kept rows
// whose input rows have started but not all arrived (one row's worth when
// the rows come in order, top down or bottom up).
class Reducer {
 public:
  // A picture of fullW × fullH pixels whose rows come at inW × inH (its
  // own size, or a fraction of it that a decoder produced directly); it is
  // kept at keptSize(fullW, fullH), but never larger than the input.
  Reducer(std::uint32_t fullW, std::uint32_t fullH, std::uint32_t inW, std::uint32_t inH);

  // False when the memory could not be had.
  bool ready() const { return ready_; }

  // n pixels of input row y (below inH), 4 bytes each (blue, green, red,
  // unused), for the columns x0, x0 + dx, … (all below inW). Every input
  // pixel is to be given exactly once.
  void add(std::uint32_t y, const std::uint8_t* pixels, std::uint32_t n, std::uint32_t x0 = 0, std::uint32_t dx = 1);

  // The kept raster (fourth bytes 0), its fullW and fullH set when it was
  // reduced. The Reducer is spent.
  rgba finish();

 private:
  void closeRow(std::uint32_t row);

  std::uint32_t fullW_, fullH_, inW_, inH_;
  KeptSize kept_;
  bool ready_ = false;
  rgba out_;
  // Reducing only: the kept column of each input column and how many input
  // columns each kept one stands for; per kept row, the running sums
  // (blue, green, red per kept pixel) and the input pixels still to come.
  std::vector<std::uint32_t> column_, columnCount_;
  std::vector<std::unique_ptr<std::uint32_t[]>> sums_;
  std::vector<std::uint64_t> pixelsLeft_;
};

}  // namespace qv
