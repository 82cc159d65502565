#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Lowercase hex of every byte, no separators: "1b4001".
std::string toHex(std::string_view bytes);

// Bytes of a hex text; blanks between digit pairs are allowed ("1B 40 01").
// Nothing when a digit is not hex or a pair is incomplete.
std::optional<std::string> fromHex(std::string_view hex);

}  // namespace qv
