/*
 * Turns a job into the step list the link sends. buildJob dispatches on the job; buildUpload and
 * queueOffSteps dispatch on the model that modelOf derives from Brand, and each model's builder
 * does the rest. A failure comes back as an error before any step exists.
 */
#include "ticket/programmes.h"

#include <utility>

#include "ticket/pelo.h"
#include "ticket/sira.h"
#include "ticket/tuvo.h"

namespace qv {

namespace {

const Bytes kQueueOff("\x1F\x1B\x16\x0F", 4);
const Bytes kQueueOffTuvo("\x1F\x1B\x1F\x84\x01\x00\x00\x00\x01\x15\x11\x19\x00", 13);

}  // namespace

Steps queueOffSteps(const Config& c) {
  const auto off = [](const Bytes& data) { return Steps{step{data, std::chrono::milliseconds(500)}}; };
  switch (modelOf(c.Brand)) {
    case Model::Pelo:
    case Model::Sira:
      return off(kQueueOff);
    case Model::Tuvo:
      return off(kQueueOffTuvo);
  }
  std::unreachable();
}

Result<Steps> buildJob(const Config& c, const LocalTime& now, Job job) {
  switch (job) {
    // Upload and Test share one builder and differ only in the test flag.
    case Job::Upload: return buildUpload(c, now, false);
    case Job::Test: return buildUpload(c, now, true);
    case Job::KindTest: return buildKindTest(c, now);
    case Job::QueueOff: return queueOffSteps(c);
  }
  return fail("unknown job");
}

Result<Steps> buildUpload(Config c, const LocalTime& now, bool test) {
  switch (modelOf(c.Brand)) {
    case Model::Pelo:
      return buildUploadPelo(c, now, test);
    case Model::Sira:
      return buildUploadSira(c, now, test);
    case Model::Tuvo:
      return buildUploadTuvo(c, now, test);
  }
  std::unreachable();
}

}  // namespace qv
