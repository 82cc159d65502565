// The head and foot rasters of a few real tickets, exactly as an upload
// stores them, against the pictures in tests/data/render/golden/<name>-head.png
// and -foot.png (settings in <name>.json, time 2025-03-05 09:07).
//
// Natively (FreeType with the Liberation fonts) they must match dot for dot.
// After a deliberate change to fonts or layout, rewrite them with
//   scripts/regen-golden.sh
// and look at the pictures before committing them. Under Wine the GDI text
// differs in its glyphs, so only the layout is compared: the same width and
// heights equal within a few dots per text line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/png.h"
#include "ticket/image_body.h"

#ifndef _WIN32
#include <filesystem>
#endif

namespace qv {
namespace {

const LocalTime kNow{2025, 3, 5, 9, 7, 0};

std::string golden(const std::string& file) { return std::string(QUORVAN_TEST_DATA) + "/render/golden/" + file; }

struct GoldenCase {
  const char* name;
  int headLines, footLines;  // text lines as FreeType wraps them
  friend void PrintTo(const GoldenCase& g, std::ostream* os) { *os << g.name; }
};

Result<Blocks> blocksOf(const GoldenCase& g) {
  bool readOk = false;
  Config c = loadConfigFrom(golden(std::string(g.name) + ".json"), &readOk);
  EXPECT_TRUE(readOk) << g.name;
  if (!c.Logo.empty()) c.Logo = golden(c.Logo);  // stored relative to the settings file
  return storedBlocks(c, kNow);
}

#ifndef _WIN32
// Golden files are rewritten from the native build only.
bool updating() {
  const char* v = std::getenv("QUORVAN_UPDATE_GOLDEN");
  return v && *v && std::string(v) != "0";
}
#endif

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, HeadAndFoot) {
  const GoldenCase& g = GetParam();
  const Result<Blocks> b = blocksOf(g);
  ASSERT_TRUE(b) << b.error().msg;
  for (auto [part, got, lines] : {std::tuple{"head", &b->head, g.headLines}, {"foot", &b->foot, g.footLines}}) {
    const std::string file = golden(std::string(g.name) + "-" + part + ".png");
    ASSERT_GT(got->H, 0) << part;
#ifndef _WIN32
    if (updating()) {
      ASSERT_TRUE(writeMonoPng(file, *got)) << file;
      continue;
    }
#endif
    Mono want;
    ASSERT_TRUE(readMonoPng(file, want)) << file;
    ASSERT_EQ(got->W, want.W) << part;
#ifdef _WIN32
    EXPECT_LE(std::abs(got->H - want.H), 3 * lines) << part << ": GDI " << got->H << ", FreeType " << want.H;
#else
    (void)lines;
    ASSERT_EQ(got->H, want.H) << part;
    int differ = 0, first = -1;
    for (size_t i = 0; i < got->Bits.size(); ++i)
      if ((got->Bits[i] != 0) != (want.Bits[i] != 0)) {
        ++differ;
        if (first < 0) first = static_cast<int>(i);
      }
    EXPECT_EQ(differ, 0) << part << ": " << differ << " dots differ, the first at x " << first % got->W << ", y "
                         << first / got->W << " (rewrite with scripts/regen-golden.sh if this is on purpose)";
#endif
  }
}

INSTANTIATE_TEST_SUITE_P(Render, Golden,
                         ::testing::Values(
                             // Default settings: two lines and the label; date and two lines.
                             GoldenCase{"default", 3, 3},
                             // 58 mm, photograph logo, a line that wraps, italic serif, QR code at the end.
                             GoldenCase{"clinic_logo_qr", 4, 2},
                             // Model Tuvo from printer-text settings: images all the same, no date line.
                             GoldenCase{"tuvo", 5, 1}),
                         [](const auto& tc) { return std::string(tc.param.name); });

#ifndef _WIN32
// An independent reader finds the QR code in the foot as it is stored: the
// one-bit raster on white paper.
TEST(Render, QrCodeInTheFootDecodes) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "zbarimg is not installed";
  const Result<Blocks> b = blocksOf(GoldenCase{"clinic_logo_qr", 0, 0});
  ASSERT_TRUE(b) << b.error().msg;
  const Mono& foot = b->foot;
  const int pad = 40;
  Mono paper{foot.W + 2 * pad, foot.H + 2 * pad, {}};
  paper.Bits.assign(static_cast<size_t>(paper.W) * paper.H, 0);
  for (int y = 0; y < foot.H; ++y)
    for (int x = 0; x < foot.W; ++x) paper.Bits[static_cast<size_t>(y + pad) * paper.W + x + pad] = foot.Black(x, y);
  const std::string path = (std::filesystem::temp_directory_path() / "quorvan-golden-foot.png").string();
  ASSERT_TRUE(writeMonoPng(path, paper));
  FILE* p = popen(("zbarimg --raw -q -Sbinary '" + path + "' 2>/dev/null").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  std::remove(path.c_str());
  EXPECT_EQ(out, "https://anbinh.vn/q/A-015");  // the text trimmed, as encoded
}
#endif

}  // namespace
}  // namespace qv
