/*
 * Decodes UTF-8 bytes into code points through a parameterised table, where bad input becomes
 * U+FFFD, and checks conversion to and from UTF-16, including replacement.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct DecodeCase {
  const char* name;
  std::string input;
  std::u32string expected;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, CodePoints) {
  const auto& c = GetParam();
  auto cps = codePoints(c.input);
  EXPECT_EQ(std::u32string(cps.begin(), cps.end()), c.expected);
}

// The cases show that each byte of a rejected sequence (overlong, surrogate, above U+10FFFF,
// truncated) gives its own U+FFFD, a valid sequence gives one code point, and NUL is kept.
INSTANTIATE_TEST_SUITE_P(
    Utf8, DecodeTest,
    ::testing::Values(
        DecodeCase{"ascii", "Ab1", U"Ab1"},
        DecodeCase{"vietnamese", "Số", U"S\u1ed1"},
        DecodeCase{"four_byte", "\xF0\x9F\x98\x80", U"\U0001F600"},
        DecodeCase{"lone_lead_then_ascii", "\xE1" "A", U"\uFFFDA"},
        DecodeCase{"truncated_at_end", "a\xE1\xBB", U"a\uFFFD\uFFFD"},
        DecodeCase{"overlong_slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        DecodeCase{"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"above_max", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"stray_continuation", "\x80x", U"\uFFFDx"},
        DecodeCase{"nul_kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Utf16, RoundTripAndReplacement) {
  EXPECT_EQ(toUtf16("Đà \xF0\x9F\x98\x80"), u"Đà \U0001F600");
  EXPECT_EQ(fromUtf16(u"Đà \U0001F600"), "Đà \xF0\x9F\x98\x80");
  EXPECT_EQ(toUtf16("\xFF"), u"\uFFFD");
  // A lone high surrogate becomes the three UTF-8 bytes of U+FFFD.
  EXPECT_EQ(fromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace qv
