#include "render/logo_bytes.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Large enough that reading costs nothing next to decoding, small enough
// to count for nothing in memory.
constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

}  // namespace

LogoBytes::LogoBytes(files::FileReader& file)
    : file_(&file), buffer_(kBufferBytes), data_(buffer_.data()), size_(static_cast<std::uint64_t>(file.size())) {}

bool LogoBytes::refill() {
  if (!file_) return false;
  consumed_ += len_;
  pos_ = len_ = 0;
  const std::int64_t n = file_->read(reinterpret_cast<char*>(buffer_.data()), buffer_.size());
  if (n <= 0) {
    file_ = nullptr;  // the end, or a read error: nothing more either way
    return false;
  }
  len_ = static_cast<std::size_t>(n);
  return true;
}

std::size_t LogoBytes::read(std::uint8_t* to, std::size_t n) {
  std::size_t done = 0;
  while (done < n && (pos_ < len_ || refill())) {
    const std::size_t part = std::min(n - done, len_ - pos_);
    std::memcpy(to + done, data_ + pos_, part);
    pos_ += part;
    done += part;
  }
  return done;
}

bool LogoBytes::skip(std::uint64_t n) {
  while (n > 0 && (pos_ < len_ || refill())) {
    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(n, len_ - pos_));
    pos_ += part;
    n -= part;
  }
  return n == 0;
}

std::string_view LogoBytes::peek() {
  if (pos_ == len_ && !refill()) return {};
  return {reinterpret_cast<const char*>(data_ + pos_), len_ - pos_};
}

}  // namespace qv
