#pragma once
// The printer jobs of the window: each runs its step list on a background
// task so the window stays responsive, one job at a time.
//
// Threads: everything declared here runs on the window thread. A job's task
// owns its settings copy and step list and shares only its JobRecord with
// the window: it writes the record, publishes it with `finished`, then posts
// WM_JOBDONE. The window reads the record only once `finished` is seen. The
// task never touches the App, so the window may close (and the program end)
// while it runs; a record nobody reads any more is freed by whichever side
// lets go of it last.
#include <atomic>
#include <string>

#include "link/step.h"
#include "ticket/programmes.h"
#include "win/app.h"

namespace qv {

struct JobRecord {
  std::string err;                    // the sending error's text; empty on success
  std::string doneText;               // runRaw's done text; empty for run's jobs
  std::atomic<bool> finished{false};  // set (release) after the two texts
};

// Starts a job built from the form: the template upload (Job::Upload), one
// test ticket (Job::Test) or the encoding test (Job::KindTest); Job::QueueOff
// is queueOffCommand. Does nothing while a job runs or before a model is
// chosen. Reads the form, saves the settings and builds the step list at the
// current time; a build error is shown as "Lỗi: " + message and starts
// nothing. Otherwise idTestTicket, idUpload and idEncodingTest are disabled
// and the working text is shown until the job ends. `daily` marks the daily
// re-upload. Every job that starts or fails to build leaves its journal line
// and its outcome in the notification area (duty.h).
void run(App& app, Job job, bool daily = false);

// Starts a job from a ready step list with the form's current settings
// (nothing saved, no model needed, no button disabled); `status` is shown
// while it runs and `doneText` when it succeeds; its journal line names it
// as `job`. Does nothing while a job runs.
void runRaw(App& app, Job job, const std::string& status, const std::string& doneText, Steps steps);

// WM_JOBDONE: clears `busy`, enables idTestTicket, idUpload and
// idEncodingTest again, shows the outcome; a successful upload records
// today as LastUpload and saves. A message that arrives without a finished
// job of this window is ignored.
void onJobDone(App& app);

// idQueueOff: switches the numbering mode of the model in cfg off.
void queueOffCommand(App& app);

// The 30-second tick: nothing while a job runs; otherwise the form is read,
// the preview refreshed, and the upload started again when AutoDaily is on,
// a model is chosen and LastUpload (not empty) is not today.
void dailyTick(App& app);

// Tasks started and not yet ended, in this process.
int runningJobTasks();

}  // namespace qv
