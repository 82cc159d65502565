#pragma once
// Printer command streams are byte strings. std::string is used as the byte
// container: it appends literals and encoded text cheaply and compares as a
// whole; its bytes are not assumed to be text.
#include <string>

namespace qv {

using Bytes = std::string;

}  // namespace qv
