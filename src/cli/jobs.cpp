/*
 * Turns the four job flags of send and steps into one Job, taking the upload when none is given.
 */
#include "cli/jobs.h"

namespace qv::cli {

Job jobFlag(Args& a) {
  Job job = Job::Upload;
  int named = 0;
  for (auto [name, j] : {std::pair{"upload", Job::Upload},
                         {"test", Job::Test},
                         {"kind-test", Job::KindTest},
                         {"queue-off", Job::QueueOff}}) {
    // Every flag is queried, even after a match, so that all of them are counted.
    if (a.flag(name)) {
      job = j;
      ++named;
    }
  }
  if (named > 1) a.error("choose at most one of --upload, --test, --kind-test and --queue-off");
  return job;
}

}  // namespace qv::cli
