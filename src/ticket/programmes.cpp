#include "ticket/programmes.h"

#include "ticket/pelo.h"
#include "ticket/sira.h"
#include "ticket/tuvo.h"

namespace qv {

namespace {

const Bytes kQueueOff("\x1F\x1B\x16\x0F", 4);
const Bytes kQueueOffTuvo("\x1F\x1B\x1F\x84\x01\x00\x00\x00\x01\x15\x11\x19\x00", 13);

}  // namespace

Steps queueOffSteps(const Config& c) {
  return {step{c.Brand == 2 ? kQueueOffTuvo : kQueueOff, std::chrono::milliseconds(500)}};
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

Result<Steps> buildUpload(Config c, const LocalTime& now, bool test) {
  // Model Tuvo is tested first; every brand other than 1 and 2 is Model Pelo.
  if (c.Brand == 2) return buildUploadTuvo(c, now, test);
  if (c.Brand == 1) return buildUpload2(c, now, test);
  return buildUploadPelo(c, now, test);
}

}  // namespace qv
