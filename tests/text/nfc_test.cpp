#include "text/nfc.h"

#include <gtest/gtest.h>

#include <string>

#include "base/hex.h"

namespace qv {
namespace {

struct Case {
  const char* name;
  std::string in;
  std::string out;
};

const Case kCases[] = {
    {"Ascii", "Quầy 1 / ABC", "Quầy 1 / ABC"},
    {"Empty", "", ""},
    {"AlreadyComposed", "SỐ THỨ TỰ CỦA BẠN", "SỐ THỨ TỰ CỦA BẠN"},
    {"Decomposed", "Vie\u0302\u0323t Nam", "Việt Nam"},
    {"CanonicalOrder", "Vie\u0323\u0302t", "Việt"},
    {"NulKeptInPlace", std::string("e\0\u0301", 4), std::string("e\0\u0301", 4)},
    // A byte that is not UTF-8 stays where it is, and the mark after it has
    // no base to join.
    {"InvalidByteKept", "e\xFF\u0301", "e\xFF\u0301"},
    {"InvalidBytesAroundComposition", "\xC0" "a\u0300\xE1", "\xC0" "\u00E0\xE1"},
    {"ReplacementCharacterItselfIsText", "\uFFFDe\u0301", "\uFFFD\u00E9"},
    {"LoneMark", "\u0301", "\u0301"},
    {"Singleton", "\u212B", "\u00C5"},  // ANGSTROM SIGN is Å
    {"Hangul", "\u1100\u1161", "\uAC00"},
};

class Nfc : public testing::TestWithParam<Case> {};

TEST_P(Nfc, Composes) { EXPECT_EQ(toHex(nfc(GetParam().in)), toHex(GetParam().out)); }

INSTANTIATE_TEST_SUITE_P(Cases, Nfc, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Long texts stay linear: a 1 MB decomposed text comes back composed.
TEST(NfcLong, MegabyteOfDecomposedText) {
  std::string in, want;
  for (int i = 0; i < 200000; ++i) {
    in += "e\u0302\u0301";
    want += "\u1EBF";
  }
  EXPECT_EQ(nfc(in), want);
}

}  // namespace
}  // namespace qv
