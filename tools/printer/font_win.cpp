/*
 * Names the face the cells are drawn from under Windows.
 */
#include "font.h"

namespace qv::printer {

const char* builtinFace() { return "Courier New"; }

}  // namespace qv::printer
