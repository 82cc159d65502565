#pragma once
// The encoder's parts, for its own source and its tests: the arithmetic of
// the error correction, the tables by version, and the symbol under
// construction. Nothing outside src/qr and the tests includes this.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "qr/qr.h"

namespace qv {

// A symbol with exactly the given modules: size × size bytes, row-major,
// non-zero for dark (stored as 1). The way to a hand-made symbol; size >= 0.
QR qrFromModules(int size, std::vector<std::uint8_t> dark);

// Product of two elements of GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1, by
// shift and add (the tables of the encoder are built from it).
constexpr std::uint8_t rsMul(std::uint8_t x, std::uint8_t y) {
  unsigned z = 0;
  for (int i = 7; i >= 0; --i) {
    z = (z << 1) ^ ((z >> 7) * 0x11Du);
    z ^= ((y >> i) & 1u) * x;
  }
  return static_cast<std::uint8_t>(z);
}

// Reed–Solomon generator polynomial of the degree (1..255) with roots
// α^0 .. α^(degree-1), α = 2: coefficients from the highest power down,
// the leading 1 omitted, so degree bytes.
Bytes rsDivisor(int degree);

// Remainder of data(x) · x^degree divided by the generator whose divisor
// (from rsDivisor) is given: the error-correction bytes of one block, as many
// as the divisor has.
Bytes rsRemainder(std::string_view data, std::string_view divisor);

// Alignment-pattern centre coordinates along one axis, ascending; empty for
// version 1. version must be 1..40.
std::vector<int> alignPositions(int version);

// Modules of a version (1..40) that carry data or error-correction bits,
// remainder bits included.
int numRawDataModules(int version);

// Data codewords of a version (1..40) at level M.
int numDataCodewords(int version);

// One symbol while EncodeQR builds it. The construction steps, in the order
// EncodeQR calls them:
//   drawFunctionPatterns(version); drawCodewords(all codewords);
//   for each mask m = 0..7: applyMask(m); drawFormat(m); penalty(); applyMask(m);
//   applyMask(best); drawFormat(best); finish().
// Coordinates are x = column, y = row, both in 0..Size-1.
struct QRBuilder {
  int Size = 0;  // modules per side: 4 × version + 17

  // Packed rows: 3 × 64 bits per module row, bit x of a row being column x,
  // so a mask or a score takes a few word operations per row. Bits at or
  // past Size stay zero. darkRows holds the colours, funcRows the modules of
  // function patterns (finders and separators, timing, alignment, format and
  // version information, the dark module), which masking and placement skip.
  using Row = std::array<std::uint64_t, 3>;
  std::vector<Row> darkRows, funcRows;

  // Starts an empty symbol of the version (1..40) and draws its timing,
  // finder, alignment, reserved format and (from version 7) version modules.
  void drawFunctionPatterns(int version);
  // Sets the colour of one module and marks it as a function module.
  void set(int x, int y, bool dark);
  // The 7 × 7 finder centred at (cx, cy) together with its light separator;
  // positions outside the symbol are skipped.
  void finder(int cx, int cy);
  // The 15 format bits of level M and the mask (0..7), both copies, and the
  // dark module.
  void drawFormat(int mask);
  // Places the codewords in the zigzag order over the non-function modules,
  // most significant bit first; the remainder modules stay light. The count
  // must be the total codewords of the version.
  void drawCodewords(std::span<const std::uint8_t> codewords);
  // Inverts the non-function modules selected by mask pattern 0..7; applying
  // the same mask twice restores the symbol.
  void applyMask(int mask);
  // Penalty score of the symbol as it stands, function patterns included:
  // runs of five or more in rows and columns, one-coloured 2 × 2 squares, and
  // the dark/light balance (no finder-like rule).
  int penalty() const;
  // The symbol as it stands, as a finished QR.
  QR finish() const;
};

// QRBuilder::penalty computed without the processor's population-count
// instruction, the way it runs on processors that lack it.
int portablePenalty(const QRBuilder& q);

}  // namespace qv
