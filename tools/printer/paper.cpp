/*
 * Keeps the paper between two cuts: advance and reverse move the print position, burn (in the
 * header) grows the dot rows on demand, and add counts each transcript line against
 * kMaxTranscript. cut hands the dots and the entries over as a Slip, then replaces the whole
 * object with a fresh Paper of the same width and limit.
 */
#include "paper.h"

#include <algorithm>
#include <utility>

namespace qv::printer {

Paper::Paper(int width, int maxDots) : width_(width), maxDots_(maxDots) {}

bool Paper::advance(int dots) {
  if (full_) return false;
  moved_ = true;
  // The sum is taken in 64 bits so a huge dots cannot overflow. With y_ 32760, dots 20 and
  // maxDots_ 32768, y_ stops at 32768 and true is returned; every later call returns false at
  // once.
  if (static_cast<std::int64_t>(y_) + dots > maxDots_) {
    y_ = maxDots_;
    full_ = true;
    return true;
  }
  y_ += dots;
  return false;
}

void Paper::reverse(int dots) {
  if (full_) return;
  y_ = std::max(0, y_ - dots);
  moved_ = true;
}

void Paper::grow(int rows) {
  if (rows <= rows_) return;
  // Room for twice the rows, at most the longest paper: growing a row at a
  // time would copy what was printed over and over, and the longest paper
  // at once costs every short slip its whole size.
  const size_t need = static_cast<size_t>(rows) * width_, most = static_cast<size_t>(maxDots_) * width_;
  // From capacity 0, a need of 57600 is reserved as it is. After that the capacity at least
  // doubles, but never past the whole paper limit.
  if (need > bits_.capacity()) bits_.reserve(std::min(most, std::max(need, 2 * bits_.capacity())));
  bits_.resize(static_cast<size_t>(rows) * width_, 0);
  rows_ = rows;
}

void Paper::add(const std::string& source, std::string line) {
  if (transcriptFull_) return;
  if (source != marked_) {
    marked_ = source;
    // marked_ is set before this call, so it does not recurse again. The marker is counted against
    // the limit like any other line.
    add(source, "--- " + source);
  }
  const std::size_t cost = line.size() + kEntryCost;
  if (transcript_ + cost > kMaxTranscript) {
    transcriptFull_ = true;
    entries_.push_back("note transcript limit of " + std::to_string(kMaxTranscript) +
                       " bytes reached; the rest of this slip's lines are left out");
    return;
  }
  transcript_ += cost;
  entries_.push_back(std::move(line));
}

void Paper::entry(const std::string& source, std::string line) {
  if (!full_) add(source, std::move(line));
}

void Paper::note(const std::string& source, const std::string& text) {
  // This runs only when the count is exactly kMaxNotes, so the "left out" line is written once;
  // the count then passes the limit and every later note is ignored.
  if (notes_ == kMaxNotes) add(source, "note further notes left out");
  if (notes_++ >= kMaxNotes) return;
  add(source, "note " + text);
}

bool Paper::cut(const std::string& source, const std::string& last, Slip& out) {
  // The slip's height is the lower of the last line position and the lowest burnt row, capped at
  // the paper limit. Feeds alone give a blank slip of that height.
  const int H = std::min(std::max(y_, bottom_), maxDots_);
  const bool printed = moved_ && H > 0;
  if (printed) {
    // These lines bypass add, so the marker and the last line are kept even after the transcript
    // limit.
    if (source != marked_) entries_.push_back("--- " + source);
    entries_.push_back(last);
    out.paper.W = width_;
    out.paper.H = H;
    out.paper.Bits = std::move(bits_);
    // Pads or trims the dots to exactly width_ × H; rows never burnt are white.
    out.paper.Bits.resize(static_cast<size_t>(width_) * H, 0);
    out.entries = std::move(entries_);
  }
  *this = Paper(width_, maxDots_);
  return printed;
}

}  // namespace qv::printer
