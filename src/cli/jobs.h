#pragma once
// The jobs the window offers (Job), built from a settings record and a time.
#include "base/clock.h"
#include "base/error.h"
#include "cli/args.h"
#include "link/step.h"
#include "settings/config.h"
#include "ticket/programmes.h"

namespace qv::cli {

// The job named by --upload, --test, --kind-test or --queue-off (consumed);
// the upload when none is given. More than one is a usage error on a.
Job jobFlag(Args& a);

Result<Steps> buildJob(const Config& c, const LocalTime& now, Job job);

}  // namespace qv::cli
