#include "win/brand.h"

namespace qv {

// The program carries no brand picture yet: the header shows the title alone.
void loadBrandLogo(App& app) { app.brandLogo = rgba{}; }

}  // namespace qv
