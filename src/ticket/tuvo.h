#pragma once
// Model Tuvo: a ticket template with the printer's own number and date
// around stored images of the rest of the ticket.
#include "base/clock.h"
#include "base/error.h"
#include "link/step.h"
#include "settings/config.h"

namespace qv {

// Model Tuvo's upload (test false) or one-ticket test print (test true).
// Until the renderer is in place this fails with a message saying the model
// is not supported yet, so that nothing wrong is ever sent.
Result<Steps> buildUploadTuvo(const Config& c, const LocalTime& now, bool test);

}  // namespace qv
