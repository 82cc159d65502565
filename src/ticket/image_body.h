#pragma once
// The image kind (Mode 0) of a Model Pelo ticket: the rendered head and foot
// stored in the printer as bit images, printed by number around the counter.
#include "base/clock.h"
#include "base/error.h"
#include "settings/config.h"
#include "ticket/pelo.h"

namespace qv {

// The definition of the stored images as set-up (possibly none) and the
// parts before and after the number, or the error of rendering.
// Until the renderer is in place this fails with a message that asks for
// printer text instead, so that nothing wrong is ever sent.
Result<PeloBody> imageBody(const Config& c, const LocalTime& now);

}  // namespace qv
