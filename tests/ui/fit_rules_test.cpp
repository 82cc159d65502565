#include "ui/fit_rules.h"

#include <gtest/gtest.h>

namespace qv {

// Lets gtest show a Fit's scale, client size and bars in failure messages.
void PrintTo(const Fit& f, std::ostream* os) {
  *os << "scale " << f.scale << ", client " << f.clientW << "x" << f.clientH << (f.vbar ? ", vertical bar" : "")
      << (f.hbar ? ", horizontal bar" : "");
}

namespace {

// A frame of 16 × 39 pixels, scroll bars 17 pixels thick.
FitInput on(double dpi, int w, int h) { return FitInput{dpi, w, h, 16, 39, 17, 17}; }

// At scale 1 the content is 1200×872, so 1216×911 fits exactly with the 16×39 frame. Scale does
// not go below 0.75; when 0.75 still doesn't fit, bars appear. For 910×700 the width needs a
// horizontal bar, which leaves 700−39−17 = 644 in height and brings the vertical bar, so the
// client width is 910−16−17 = 877.
TEST(FitToWorkArea, ScaleClientAreaAndBars) {
  struct Case {
    const char* what;
    FitInput in;
    Fit want;
  };
  const Case cases[] = {
      {"fits at its DPI", on(1.0, 1920, 1040), {1.0, 1200, 872, false, false}},
      {"fits at 125 %", on(1.25, 2560, 1400), {1.25, 1500, 1090, false, false}},
      {"exactly as tall as the work area", on(1.0, 1216, 911), {1.0, 1200, 872, false, false}},
      {"one pixel short: the height sets the scale", on(1.0, 1920, 910), {871.0 / 872, 1199, 871, false, false}},
      {"1366 × 728 at 100 %", on(1.0, 1366, 728), {689.0 / 872, 948, 689, false, false}},
      {"narrow: the width sets the scale", on(1.5, 1216, 1400), {1.0, 1200, 872, false, false}},
      {"below the floor: vertical bar", on(1.0, 1024, 600), {0.75, 900, 561, true, false}},
      {"below the floor both ways", on(1.0, 800, 600), {0.75, 767, 544, true, true}},
      {"the horizontal bar brings the vertical one", on(1.0, 910, 700), {0.75, 877, 644, true, true}},
      {"a DPI below the floor is kept", on(0.5, 1920, 1040), {0.5, 600, 436, false, false}},
      {"nothing left", on(1.0, 10, 10), {0.75, 0, 0, true, true}},
  };
  for (const auto& k : cases) EXPECT_EQ(fitToWorkArea(k.in), k.want) << k.what;
}

// The window a fit makes never passes the work area.
TEST(FitToWorkArea, OuterWindowWithinTheWorkArea) {
  // The sweep checks that the outer window never exceeds the work area and the scale never exceeds
  // the DPI. In any direction without a bar, the client is the whole scaled content.
  for (double dpi : {0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
    for (int w = 600; w <= 4000; w += 97)
      for (int h = 500; h <= 2400; h += 83) {
        const FitInput in = on(dpi, w, h);
        const Fit f = fitToWorkArea(in);
        EXPECT_LE(f.clientW + (f.vbar ? in.vbarW : 0) + in.frameW, w) << dpi << " " << w << "x" << h;
        EXPECT_LE(f.clientH + (f.hbar ? in.hbarH : 0) + in.frameH, h) << dpi << " " << w << "x" << h;
        EXPECT_LE(f.scale, dpi);
        if (!f.vbar) {
          EXPECT_EQ(f.clientH, scaled(kContentH, f.scale));
        }
        if (!f.hbar) {
          EXPECT_EQ(f.clientW, scaled(kContentW, f.scale));
        }
      }
}

}  // namespace
}  // namespace qv
