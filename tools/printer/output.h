#pragma once
// Where the slips go: "phieu-NNNN.png" (the paper, black dots black) and
// "phieu-NNNN.txt" (its transcript) in one folder, numbered on from the
// highest number already there, so that a restarted printer never
// overwrites a slip. The names come from the counter only, never from the
// bytes received. Each file is written under a temporary name and renamed
// once complete, and the picture is taken back when its transcript cannot
// follow: a slip is there whole or not at all.
#include <string>

#include "base/error.h"
#include "printer.h"

namespace qv::printer {

class SlipWriter {
 public:
  // Creates the folder when missing and finds the next number.
  explicit SlipWriter(std::string dir);

  // Writes the picture and the transcript; the picture's path, or an
  // English error naming the file that could not be written (and then
  // neither file is left, and the next slip takes the same number).
  Result<std::string> write(const Slip& s);

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  int next_ = 1;
};

}  // namespace qv::printer
