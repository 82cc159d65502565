/*
 * Checks trimSpace and splitWords: both treat the multi-byte no-break and ideographic spaces as
 * white space but keep a zero-width space and invalid bytes, and splitting breaks at any run of
 * space.
 */
#include "text/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

TEST(Words, TrimsUnicodeSpaceButNotOtherBytes) {
  EXPECT_EQ(trimSpace(" \t\r\n abc d \r\n"), "abc d");
  EXPECT_EQ(trimSpace("\xC2\xA0"
                      "x"
                      "\xE3\x80\x80"),
            "x");  // no-break space, ideographic space
  EXPECT_EQ(trimSpace("   "), "");
  EXPECT_EQ(trimSpace(""), "");
  EXPECT_EQ(trimSpace("\xE2\x80\x8B"), "\xE2\x80\x8B");  // zero-width space is not white space
  EXPECT_EQ(trimSpace(" \xFF "), "\xFF");                // invalid bytes are kept
  // A multi-byte letter next to the trimmed space must stay whole.
  EXPECT_EQ(trimSpace("Đ "), "Đ");
}

TEST(Words, SplitsAtRunsOfSpace) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(splitWords("  SỐ  THỨ\nTỰ\t "), (V{"SỐ", "THỨ", "TỰ"}));
  EXPECT_EQ(splitWords("a\xC2\xA0"
                       "b"),
            (V{"a", "b"}));
  // Input of only space yields no words, not one empty word.
  EXPECT_EQ(splitWords(" \n "), V{});
  EXPECT_EQ(splitWords("x"), V{"x"});
}

}  // namespace
}  // namespace qv
