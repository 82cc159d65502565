#pragma once
// The printer's built-in font: a 12 × 24-dot cell (font A), magnified 1..8
// times across and down, drawn from a monospaced face (Liberation Mono
// through FreeType; Courier New, its metric twin, through GDI) and burnt
// at a 50 % grey threshold.
#include <string>
#include <vector>

#include "render/types.h"

namespace qv::printer {

inline constexpr int kCellW = 12;
inline constexpr int kCellH = 24;

// One character position of a printed line.
struct Cell {
  std::u32string text;  // one character, possibly followed by combining marks
  int w = kCellW;       // dots across: 12 × width factor
  int h = kCellH;       // dots down: 24 × height factor
  bool bold = false;
};

// The cells side by side, bottom-aligned in a strip as tall as the tallest
// one: width the sum of the cell widths, 0 × 0 for no cells. Blank cells
// burn nothing.
Mono drawCells(const std::vector<Cell>& cells);

// The font face the cells are drawn from.
const char* builtinFace();

}  // namespace qv::printer
