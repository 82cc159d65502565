#include "cli/jobs.h"

#include "link/link.h"
#include "ticket/programmes.h"

namespace qv::cli {

Job jobFlag(Args& a) {
  Job job = Job::Upload;
  int named = 0;
  for (auto [name, j] : {std::pair{"upload", Job::Upload},
                         {"test", Job::Test},
                         {"kind-test", Job::KindTest},
                         {"queue-off", Job::QueueOff}}) {
    if (a.flag(name)) {
      job = j;
      ++named;
    }
  }
  if (named > 1) a.error("choose at most one of --upload, --test, --kind-test and --queue-off");
  return job;
}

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
