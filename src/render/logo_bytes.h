#pragma once
// The bytes of a logo file for its decoder, a piece at a time: from the
// file through a small buffer, so that no decoder ever holds a whole file,
// or from memory (tests and fuzzing). Internal to the render library.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "settings/fileio.h"

namespace qv {

class LogoBytes {
 public:
  explicit LogoBytes(std::string_view bytes)
      : data_(reinterpret_cast<const std::uint8_t*>(bytes.data())), len_(bytes.size()), size_(bytes.size()) {}
  // The file stays open for as long as this reads it.
  explicit LogoBytes(files::FileReader& file);
  LogoBytes(const LogoBytes&) = delete;
  LogoBytes& operator=(const LogoBytes&) = delete;

  // The next byte, or -1 at the end (or after a read error).
  int get() { return pos_ < len_ || refill() ? data_[pos_++] : -1; }
  // Up to n bytes into to: fewer only at the end or after a read error.
  std::size_t read(std::uint8_t* to, std::size_t n);
  // Passes n bytes by; false when fewer were there.
  bool skip(std::uint64_t n);
  // The bytes up to the next ones that the decoder takes (at least one
  // unless at the end), without taking them: for feeding an inflater.
  std::string_view peek();
  // Takes n of the bytes peek() showed.
  void take(std::size_t n) { pos_ += n; }

  // Bytes taken so far.
  std::uint64_t position() const { return consumed_ + pos_; }
  // The size of the file (or the memory) when reading began.
  std::uint64_t size() const { return size_; }

 private:
  bool refill();

  files::FileReader* file_ = nullptr;
  std::vector<std::uint8_t> buffer_;
  const std::uint8_t* data_ = nullptr;
  std::size_t len_ = 0, pos_ = 0;
  std::uint64_t consumed_ = 0;  // bytes before data_
  std::uint64_t size_ = 0;
};

}  // namespace qv
