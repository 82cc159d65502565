#include "font.h"

namespace qv::printer {

// Liberation Mono, which fontconfig finds on every Debian system with the
// project's fonts, has Courier New's metrics.
const char* builtinFace() { return "Liberation Mono"; }

}  // namespace qv::printer
