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
// encoding test print, and the steps that switch numbering mode off.
enum class Job { Upload, Test, KindTest, QueueOff };

// The steps of a job: buildUpload (Upload, and Test for one ticket),
// buildKindTest or queueOffSteps. Fails as buildUpload does.
Result<Steps> buildJob(const Config& c, const LocalTime& now, Job job);

// The programme that puts the printer into numbering mode, or (test) the
// steps that print one test ticket, by the model (modelOf(Brand)).
Result<Steps> buildUpload(Config c, const LocalTime& now, bool test);

// The encoding test print: the ticket in the three encodings. Never fails.
Steps buildKindTest(Config c, const LocalTime& now);

// The one-step numbering-mode-off list (500 ms wait): Model Tuvo's
// 1F 1B 1F 84 01 00 00 00 01 15 11 19 00, every other model's 1F 1B 16 0F.
Steps queueOffSteps(const Config& c);

}  // namespace qv
