#pragma once
// Failures that the operator causes travel as values: an Error carries the
// Vietnamese message that the window shows after "Lỗi: ".
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv {

struct Error {
  std::string msg;
  bool operator==(const Error&) const = default;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string msg) { return std::unexpected(Error{std::move(msg)}); }

// Fills the placeholders %s, %d and %v of a message pattern, left to right,
// with the given texts (numbers are passed already written in decimal).
// A "%%" gives one "%"; placeholders without an argument stay as they are.
std::string fillMsg(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace qv
