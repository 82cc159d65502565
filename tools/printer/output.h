#pragma once
// Where the slips go: "phieu-NNNN.png" (the paper, black dots black) and
// "phieu-NNNN.txt" (its transcript) in one folder, numbered on from the
// highest number already there, so that a restarted printer never
// overwrites a slip. The names come from the counter only, never from the
// bytes received. Each file is written under a temporary name and renamed
// once complete, and the picture is taken back when its transcript cannot
// follow: a slip is there whole or not at all.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.h"
#include "paper.h"
#include "printer.h"

namespace qv::printer {

// A slip on its way to the disk: its dots eight to a byte (an eighth of the
// paper's memory) and its transcript as text, so that slips waiting to be
// written cost little.
struct PackedSlip {
  int W = 0;
  int H = 0;
  std::vector<std::uint8_t> rows;  // H rows of (W + 7) / 8 bytes, leftmost dot in the top bit, set = black
  std::string transcript;          // transcriptBody of the slip
  std::string source;              // what cut it
  std::string number;              // FEED tickets: the running number
};

// The slip packed; its paper and entries are released.
PackedSlip pack(Slip&& s);

// The most a PackedSlip of paper dots across and maxDots down holds, with
// its transcript at kMaxTranscript.
constexpr std::size_t packedBytes(std::size_t paper, std::size_t maxDots) {
  return (paper + 7) / 8 * maxDots + kMaxTranscript;
}

class SlipWriter {
 public:
  // Creates the folder when missing and finds the next number.
  explicit SlipWriter(std::string dir);

  // Writes the picture and the transcript; the picture's path, or an
  // English error naming the file that could not be written (and then
  // neither file is left). Several threads may write at once: each slip
  // takes the next number, and one that fails gives its number back to the
  // next slip unless a later one was numbered meanwhile.
  Result<std::string> write(const PackedSlip& s);

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::mutex m_;
  int next_ = 1;
};

}  // namespace qv::printer
