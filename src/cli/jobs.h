#pragma once
// The jobs the window offers, built from a settings record and a time.
#include "base/clock.h"
#include "base/error.h"
#include "link/step.h"
#include "settings/config.h"

namespace qv::cli {

enum class Job { Upload, Test, KindTest, QueueOff };

Result<Steps> buildJob(const Config& c, const LocalTime& now, Job job);

}  // namespace qv::cli
