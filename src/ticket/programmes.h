#pragma once
// The entry points of the ticket programmes: everything a job sends.
// Pure functions of a settings copy and the job's start time; they build the
// whole step list before anything is sent and fail before sending.
#include "base/clock.h"
#include "base/error.h"
#include "link/step.h"
#include "settings/config.h"

namespace qv {

// The jobs the window offers (its buttons) and quorvan-cli sends: the
// programme that puts the printer into numbering mode, one test ticket, the
// encoding test print, and the steps that switch numbering mode off (which
// the link builds: queueOffSteps).
enum class Job { Upload, Test, KindTest, QueueOff };

// The programme that puts the printer into numbering mode, or (test) the
// steps that print one test ticket, by the model (modelOf(Brand)).
Result<Steps> buildUpload(Config c, const LocalTime& now, bool test);

// The encoding test print: the ticket in the three encodings. Never fails.
Steps buildKindTest(Config c, const LocalTime& now);

}  // namespace qv
