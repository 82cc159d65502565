#pragma once
// A plain QR encoder and reader for the tests: one byte per module, every
// step written the obvious way, to prove the packed encoder draws the same
// symbols, and to read back what a symbol carries.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "qr/qr.h"

namespace qv::ref {

// Level-M byte-mode capacities of versions 1..40 (ISO/IEC 18004, table 7).
inline constexpr int kCapacity[41] = {0,    14,   26,   42,   62,   84,   106,  122,  152,  180,  213,
                                      251,  287,  331,  362,  412,  450,  504,  560,  624,  666,  711,
                                      779,  857,  911,  997,  1059, 1125, 1190, 1264, 1370, 1452, 1538,
                                      1628, 1722, 1809, 1911, 1989, 2099, 2213, 2331};

// Level M block structure of a version: error-correction codewords per block
// and number of blocks.
struct Blocks {
  int ecc = 0;
  int count = 0;
};
Blocks blocksOf(int version);

struct Symbol {
  int version = 0;
  int size = 0;
  int mask = -1;
  std::array<int, 8> scores{};           // penalty of every trial mask
  std::vector<std::uint8_t> dark, func;  // row-major, size × size
};

// The symbol of data (at most 2331 bytes), built step by step on byte grids.
Symbol encode(std::string_view data);

// The function modules of a version (1..40), row-major, 1 for a module of a
// function pattern: finders and separators, timing, alignment, format and
// version information, the dark module.
std::vector<std::uint8_t> functionModules(int version);

// Modules that take codeword bits, in placement order, as (column, row).
std::vector<std::pair<int, int>> zigzag(int size, const std::vector<std::uint8_t>& func);

// Mask condition of pattern m at row i, column j.
bool maskHit(int m, int i, int j);

// Penalty score of a grid.
int penalty(int size, const std::vector<std::uint8_t>& dark);

// The two 15-bit copies of the format information as drawn in a symbol.
std::pair<int, int> readFormat(const QR& q);

// The two 18-bit copies of the version information as drawn in a symbol.
std::pair<long, long> readVersionInfo(const QR& q);

// True when bits is a valid level-M format word (mask 0..7 in the low bits
// of its data); mask receives the mask.
bool formatValid(int bits, int* mask);

// True when v << 12 | remainder is the version word of version v.
bool versionWordValid(long word);

// The data codewords carried by a finished symbol: unmasked with the mask of
// its format information, read in placement order (over the function modules
// of functionModules) and de-interleaved.
std::vector<std::uint8_t> readDataCodewords(const QR& q);

}  // namespace qv::ref
