/*
 * Picks the form's scale and scrollbars for a work area: the DPI scale shrunk to fit, but not
 * below kMinScale unless the DPI scale is smaller. The scrollbars are then decided from the scaled
 * size.
 */
#include "ui/fit_rules.h"

#include <algorithm>

namespace qv {

Fit fitToWorkArea(const FitInput& in) {
  const int availW = in.workW - in.frameW, availH = in.workH - in.frameH;
  // Exact when the height limits the scale: scaled(kContentH, availH /
  // kContentH) gives back availH.
  const double fitting = std::min(static_cast<double>(availW) / kContentW, static_cast<double>(availH) / kContentH);
  Fit f;
  f.scale = std::max(std::min(in.dpiScale, fitting), std::min(kMinScale, in.dpiScale));
  const int w = scaled(kContentW, f.scale), h = scaled(kContentH, f.scale);
  f.vbar = h > availH;
  f.hbar = w + (f.vbar ? in.vbarW : 0) > availW;
  // A horizontal bar takes height, so it can make a vertical bar needed after all.
  if (f.hbar && !f.vbar) f.vbar = h + in.hbarH > availH;
  f.clientW = std::max(0, std::min(w, availW - (f.vbar ? in.vbarW : 0)));
  f.clientH = std::max(0, std::min(h, availH - (f.hbar ? in.hbarH : 0)));
  return f;
}

}  // namespace qv
