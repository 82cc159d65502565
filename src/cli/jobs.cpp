#include "cli/jobs.h"

#include "link/link.h"
#include "ticket/programmes.h"

namespace qv::cli {

Result<Steps> buildJob(const Config& c, const LocalTime& now, Job job) {
  switch (job) {
    case Job::Upload: return buildUpload(c, now, false);
    case Job::Test: return buildUpload(c, now, true);
    case Job::KindTest: return buildKindTest(c, now);
    case Job::QueueOff: return queueOffSteps(c);
  }
  return fail("unknown job");
}

}  // namespace qv::cli
