#pragma once
// Canonical composition (Unicode NFC) of operator text. Text from macOS
// files and from some input methods arrives decomposed: a base letter
// followed by combining marks ("e" + U+0302 + U+0323 for "ệ"). The encodings
// and the fonts know the precomposed letters, so every text is composed
// before it is encoded or drawn.
#include <string>
#include <string_view>

namespace qv {

// The NFC form of s. Text already in NFC (all ASCII, every precomposed
// Vietnamese letter) comes back byte for byte. Bytes that are not valid
// UTF-8 (the decoding rule of base/utf8.h) are kept as they are, in place,
// and nothing composes across them. Never fails; runs the normaliser may
// refuse (none that decode) are kept unchanged.
std::string nfc(std::string_view s);

}  // namespace qv
