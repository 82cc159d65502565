/*
 * Windows side of the reference converter. Decoding runs bytes through MultiByteToWideChar with
 * code page 1258 and widens each UTF-16 unit. Encoding goes UTF-8 to UTF-16 to code page 1258 with
 * WideCharToMultiByte, refusing any character that has no exact byte.
 */
#include <windows.h>

#include <array>

#include "cp1258_reference.h"

namespace qv::test {

namespace {

constexpr UINT kCodePage = 1258;

}  // namespace

std::optional<std::u32string> cp1258Decode(std::string_view bytes) {
  std::array<wchar_t, 256> w{};
  // MB_ERR_INVALID_CHARS makes the call fail instead of substituting characters, and a result too
  // large for the 256-unit buffer also returns 0; both end in nullopt.
  const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                    w.data(), static_cast<int>(w.size()));
  if (n <= 0) return std::nullopt;
  std::u32string out;
  for (int i = 0; i < n; ++i) {
    const wchar_t c = w[static_cast<size_t>(i)];
    // Windows reads the unassigned bytes as the C1 controls of the same
    // number.
    if (c >= 0x80 && c <= 0x9F) return std::nullopt;
    // Each UTF-16 unit is widened on its own; surrogate pairs are not combined.
    out += static_cast<char32_t>(c);
  }
  return out;
}

std::optional<std::string> cp1258Encode(std::string_view utf8) {
  std::array<wchar_t, 64> w{};
  const int nw = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                     w.data(), static_cast<int>(w.size()));
  if (nw <= 0) return std::nullopt;
  std::array<char, 128> out{};
  BOOL usedDefault = FALSE;
  // WC_NO_BEST_FIT_CHARS together with usedDefault refuses a character with no exact byte instead
  // of writing a look-alike or the default character.
  const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, w.data(), nw, out.data(),
                                    static_cast<int>(out.size()), nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  return std::string(out.data(), static_cast<size_t>(n));
}

const char* cp1258Converter() { return "Windows code page 1258"; }

}  // namespace qv::test
