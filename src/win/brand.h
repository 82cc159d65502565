#pragma once
// The brand picture of the header band.
#include "win/app.h"

namespace qv {

// Decodes the built-in brand picture into app.brandLogo, tinted to the
// palette; leaves it empty when the picture cannot be decoded.
void loadBrandLogo(App& app);

}  // namespace qv
