#pragma once
// The paper between two cuts: the dots burnt on it, where the next line
// goes, and the transcript of what was printed on it. Everything it holds is
// bounded whatever arrives: at most maxDots rows of dots (the paper limit;
// once reached, nothing more is burnt, moved or transcribed until the cut),
// at most kMaxNotes notes, and at most kMaxTranscript bytes of transcript.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "printer.h"

namespace qv::printer {

// Notes kept per slip; the rest are counted in the console log only.
inline constexpr int kMaxNotes = 100;
// Transcript bytes per slip (each line counted with kEntryCost more for
// its bookkeeping); the lines after it are left out with one note.
inline constexpr std::size_t kMaxTranscript = std::size_t{1} << 20;
inline constexpr std::size_t kEntryCost = 32;

class Paper {
 public:
  // width: dots across; maxDots: dots of paper between two cuts.
  Paper(int width, int maxDots);

  int width() const { return width_; }
  int maxDots() const { return maxDots_; }
  // The top of the next line.
  int y() const { return y_; }
  // True once the paper limit was reached: the rest of the slip is not
  // printed.
  bool full() const { return full_; }

  // Moves the print position down. True when this reached the paper
  // limit: the paper is now full.
  bool advance(int dots);
  // Moves the print position back up, never above the top.
  void reverse(int dots);
  // Burns the set dots of m with its top-left corner at (x0, y0); what falls
  // off the paper is lost.
  void burn(const Mono& m, int x0, int y0) {
    burn(x0, y0, m.W, m.H, [&m](int c, int r) { return m.Bits[static_cast<size_t>(r) * m.W + c] != 0; });
  }
  // The same for a w × h picture whose dot (c, r) is black(c, r): only the
  // dots that land on the paper are asked for, so a picture far larger than
  // the paper costs no memory.
  template <class Black>
  void burn(int x0, int y0, int w, int h, Black black) {
    const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{y0} + h, maxDots_));
    if (full_ || w <= 0 || y1 <= y0) return;
    grow(y1);
    for (int r = std::max(y0, 0); r < y1; ++r) {
      std::uint8_t* dst = bits_.data() + static_cast<size_t>(r) * width_;
      for (int c = std::max(0, -x0); c < w && x0 + c < width_; ++c)
        if (black(c, r - y0)) dst[x0 + c] = 1;
    }
    bottom_ = std::max(bottom_, y1);
    moved_ = true;
  }

  // A transcript line printed from source; a "--- source" line goes first
  // whenever the source changes.
  void entry(const std::string& source, std::string line);
  // A "note" line, while fewer than kMaxNotes were written on this slip.
  void note(const std::string& source, const std::string& text);

  // Hands the paper over as a slip and starts a fresh one. False (and
  // nothing handed over) when nothing was printed or fed. last is the final
  // transcript line ("cut full", "torn off without a cut"), written even
  // when the transcript is full.
  bool cut(const std::string& source, const std::string& last, Slip& out);

 private:
  void add(const std::string& source, std::string line);
  void grow(int rows);

  int width_;
  int maxDots_;
  std::vector<std::uint8_t> bits_;  // rows × width, grown on demand
  int rows_ = 0;
  int y_ = 0;
  int bottom_ = 0;      // one past the lowest burnt row
  bool moved_ = false;  // anything printed or fed
  bool full_ = false;
  std::vector<std::string> entries_;
  std::size_t transcript_ = 0;  // bytes of entries_, as counted against kMaxTranscript
  bool transcriptFull_ = false;
  int notes_ = 0;
  std::string marked_;  // the source of the last "---" entry
};

}  // namespace qv::printer
