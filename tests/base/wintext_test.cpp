/*
 * Windows-only checks of the UTF-8 to wide-string helpers: u16 drops NUL and replaces bad bytes,
 * utf16 refuses NUL, and both agree with MultiByteToWideChar.
 */
#ifdef _WIN32
#include "base/wintext.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(U16, DropsNulAndReplacesInvalidBytes) {
  std::wstring w = u16(std::string("Số\0 1\xFF", 8));
  EXPECT_EQ(w, std::wstring(L"S\u1ed1 1\uFFFD"));
  // The converted string still ends in a wide NUL.
  EXPECT_EQ(w.c_str()[w.size()], L'\0');
}

TEST(Utf16, RefusesNul) {
  EXPECT_FALSE(utf16(std::string("a\0b", 3)).has_value());
  auto ok = utf16("Đà");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, std::wstring(L"\u0110\u00e0"));
}

TEST(U16, AgreesWithTheSystemConverter) {
  const std::string text = "TÊN ĐƠN VỊ / CÔNG TY – \xF0\x9F\x98\x80";
  wchar_t buf[64] = {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), buf, 64);
  ASSERT_GT(n, 0);
  EXPECT_EQ(u16(text), std::wstring(buf, n));
  EXPECT_EQ(fromWide(std::wstring(buf, n)), text);
}

}  // namespace
}  // namespace qv
#endif
