#pragma once
// The platform's own code page 1258 converter, independent of ours: the C
// library's iconv ("CP1258") natively, Windows' code page 1258
// (MultiByteToWideChar / WideCharToMultiByte) in the Windows build. The
// tests of the encoder and of the virtual printer's table check their
// tables against it.
#include <optional>
#include <string>
#include <string_view>

namespace qv::test {

// The characters the converter reads the bytes as; nullopt when it refuses
// them (the bytes the code page leaves unassigned). The C library composes a
// letter and the tone byte after it into one character, Windows does not.
std::optional<std::u32string> cp1258Decode(std::string_view bytes);

// The bytes the converter writes for UTF-8 text; nullopt when it cannot
// write all of it.
std::optional<std::string> cp1258Encode(std::string_view utf8);

// The converter's name, for failure messages.
const char* cp1258Converter();

}  // namespace qv::test
