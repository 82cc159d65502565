#include "ticket/programmes.h"

#include <gtest/gtest.h>

#include <chrono>

#include "choice_names.h"
#include "fixtures.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using testing_ticket::kNow;
using testing_ticket::stepsText;
using testing_ticket::textConfig;

TEST(QueueOffSteps, OneBlockPerModelWithHalfASecond) {
  struct Case {
    Model brand;
    const char* hex;
  } cases[] = {{Model::Pelo, "1f1b160f"},
               {Model::Sira, "1f1b160f"},
               {Model::Tuvo, "1f1b1f84010000000115111900"},
               {Model{7}, "1f1b160f"}};  // a number the file may hold: Model Pelo
  for (const auto& k : cases) {
    Config c = defaultConfig();
    c.Brand = k.brand;
    Steps s = queueOffSteps(c);
    ASSERT_EQ(s.size(), 1u) << k.brand;
    EXPECT_EQ(toHex(s[0].data), k.hex) << k.brand;
    EXPECT_EQ(s[0].wait, 500ms) << k.brand;
  }
}

// The window and quorvan-cli both take a job's steps from buildJob: each job
// must give its own programme, for every model.
TEST(BuildJob, EachJobGivesItsOwnSteps) {
  for (Model brand : {Model::Pelo, Model::Sira, Model::Tuvo}) {
    Config c = textConfig();
    c.Brand = brand;
    const struct {
      Job job;
      Result<Steps> want;
    } cases[] = {{Job::Upload, buildUpload(c, kNow, false)},
                 {Job::Test, buildUpload(c, kNow, true)},
                 {Job::KindTest, buildKindTest(c, kNow)},
                 {Job::QueueOff, queueOffSteps(c)}};
    for (const auto& k : cases) {
      SCOPED_TRACE("brand " + std::to_string(static_cast<int>(brand)) + ", job " + std::to_string(static_cast<int>(k.job)));
      ASSERT_TRUE(k.want.has_value());
      const Result<Steps> got = buildJob(c, kNow, k.job);
      ASSERT_TRUE(got.has_value()) << got.error().msg;
      EXPECT_EQ(stepsText(*got), stepsText(*k.want));
    }
  }
  // The four jobs differ from one another, so a job mapped to another's
  // builder shows above.
  Config c = textConfig();
  const std::string upload = stepsText(*buildJob(c, kNow, Job::Upload));
  EXPECT_NE(upload, stepsText(*buildJob(c, kNow, Job::Test)));
  EXPECT_NE(upload, stepsText(*buildJob(c, kNow, Job::KindTest)));
  EXPECT_NE(upload, stepsText(*buildJob(c, kNow, Job::QueueOff)));
}

// A job that cannot be built fails as its programme does, before anything
// would be sent.
TEST(BuildJob, UploadFailsWithTheProgrammesMessage) {
  Config c = textConfig();
  c.Brand = Model::Sira;
  c.Start = "70000";
  const Result<Steps> got = buildJob(c, kNow, Job::Upload);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().msg, "số bắt đầu phải từ 0 đến 65535");
  EXPECT_TRUE(buildJob(c, kNow, Job::Test).has_value()) << "the test print checks none of the programme's limits";
}

}  // namespace
}  // namespace qv
