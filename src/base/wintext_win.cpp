/*
 * Converts between the program's UTF-8 and Windows wide text through the utf8 helpers. u16 drops
 * NUL characters, utf16 refuses them, and fromWide stops at the first one.
 */
#include "base/utf8.h"
#include "base/wintext.h"

namespace qv {

// Windows' wchar_t is 16 bits, so each UTF-16 unit copies across unchanged.
static std::wstring widen(std::string_view text) {
  std::u16string units = toUtf16(text);
  return std::wstring(units.begin(), units.end());
}

std::wstring u16(std::string_view text) { return widen(withoutNul(text)); }

Result<std::wstring> utf16(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return fail("văn bản chứa ký tự NUL");
  return widen(text);
}

std::string fromWide(std::wstring_view text) {
  auto end = text.find(L'\0');
  if (end != std::wstring_view::npos) text = text.substr(0, end);
  return fromUtf16(std::u16string(text.begin(), text.end()));
}

}  // namespace qv
