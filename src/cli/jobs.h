#pragma once
// The job flags of quorvan-cli send and steps; the steps of a job are
// buildJob's (ticket/programmes.h), as in the window.
#include "cli/args.h"
#include "ticket/programmes.h"

namespace qv::cli {

// The job named by --upload, --test, --kind-test or --queue-off (consumed);
// the upload when none is given. More than one is a usage error on a.
Job jobFlag(Args& a);

}  // namespace qv::cli
