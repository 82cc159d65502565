#include <chrono>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "link/link.h"
#include "ticket/programmes.h"
#include "win/controls.h"
#include "win/duty.h"
#include "win/focus.h"
#include "win/form.h"
#include "win/jobs.h"
#include "win/paint.h"

namespace qv {

namespace {

std::atomic<int> g_tasks{0};

constexpr int kActionButtons[] = {idTestTicket, idUpload, idEncodingTest};

void enableActions(const App& app, bool on) {
  for (int id : kActionButtons)
    if (HWND h = app.item(id)) EnableWindow(h, on);
}

// Everything a task owns. It holds no pointer into the App: the window may
// be gone before the task ends.
struct Task {
  std::shared_ptr<JobRecord> record;
  HWND window = nullptr;
  Config settings;
  Steps steps;
  std::string doneText;
  LinkOptions link;
  // Made on the window thread, so that failing for want of memory needs no
  // memory on the task's.
  std::string outOfMemory = "không gửi được dữ liệu tới máy in (thiếu bộ nhớ)";

  void execute() noexcept {
    std::string err;
    try {
      if (Status sent = runSteps(settings, steps, link); !sent) err = sent.error().msg;
    } catch (const std::exception&) {
      // The job ends as failed, and the window gets its buttons back.
      err = std::move(outOfMemory);
    }
    record->err = std::move(err);
    record->doneText = std::move(doneText);
    record->finished.store(true, std::memory_order_release);
    // Fails harmlessly when the window is gone; the record then goes with
    // the last owner.
    PostMessageW(window, WM_JOBDONE, 0, 0);
  }
};

// What can fail for want of memory happens in makeTask and launch, before
// the job layer changes state. The task may end before the state is set:
// its WM_JOBDONE is posted, so it is handled only once the caller has
// returned to the message loop.
std::unique_ptr<Task> makeTask(const App& app, Config settings, Steps steps, std::string doneText) {
  return std::make_unique<Task>(Task{std::make_shared<JobRecord>(), app.hwndMain, std::move(settings), std::move(steps),
                                     std::move(doneText), app.options.link});
}

// Starts the task; without a thread, the job ends at once as failed through
// the usual message.
void launch(App& app, std::unique_ptr<Task> task) {
  app.job = task->record;
  g_tasks.fetch_add(1);
  try {
    // Detached: the program may end while a job runs, and a joinable
    // thread left at exit would end the process with std::terminate.
    std::thread(
        [](std::unique_ptr<Task> t) {
          t->execute();
          t.reset();
          g_tasks.fetch_sub(1);
        },
        std::move(task))
        .detach();
  } catch (const std::exception&) {
    g_tasks.fetch_sub(1);
    app.job->err = "không khởi động được tác vụ gửi dữ liệu";
    app.job->finished.store(true, std::memory_order_release);
    PostMessageW(app.hwndMain, WM_JOBDONE, 0, 0);
  }
}

}  // namespace

int runningJobTasks() { return g_tasks.load(); }

void run(App& app, Job job, bool daily) {
  if (job == Job::QueueOff) {
    queueOffCommand(app);
    return;
  }
  if (app.busy || !app.cfg.ModelSet) return;
  const auto started = std::chrono::steady_clock::now();
  readUI(app);
  saveSettings(app);
  // With its own copy of Lines, and the logo found from the design's folder.
  Config settings = withDesignLogo(app.cfg, settingsPathOf(app));
  const LocalTime now = app.now();
  const bool upload = job == Job::Upload;
  Result<Steps> steps = buildJob(settings, now, job);
  app.jobNote = JobNote{job, daily, linkTarget(settings), started};
  if (!steps) {
    setStatus(app, "Lỗi: " + steps.error().msg, colErr);
    noteJobEnded(app, steps.error().msg);
    return;
  }
  launch(app, makeTask(app, std::move(settings), std::move(*steps), ""));
  app.busy = true;
  app.jobIsUpload = upload;
  parkFocus(app);
  enableActions(app, false);
  setStatus(app, upload ? "Đang nạp lên máy in… (máy in đang lưu, vui lòng chờ)" : "Đang in thử…", colAccent);
}

void runRaw(App& app, Job job, const std::string& status, const std::string& doneText, Steps steps) {
  if (app.busy) return;
  app.jobNote = JobNote{job, false, "", std::chrono::steady_clock::now()};
  readUI(app);
  app.jobNote.printer = linkTarget(app.cfg);
  launch(app, makeTask(app, app.cfg, std::move(steps), doneText));
  app.busy = true;
  app.jobIsUpload = false;
  setStatus(app, status, colAccent);
}

void onJobDone(App& app) {
  if (!app.job || !app.job->finished.load(std::memory_order_acquire)) return;
  const std::shared_ptr<JobRecord> record = std::exchange(app.job, nullptr);
  app.jobErr = record->err;
  app.jobDoneText = record->doneText;

  app.busy = false;
  enableActions(app, true);
  unparkFocus(app);
  if (!app.jobErr.empty()) {
    setStatus(app, "Lỗi: " + app.jobErr, colErr);
  } else if (app.jobIsUpload) {
    const LocalTime now = app.now();
    app.cfg.LastUpload = ymd(now);
    recordUpload(app);
    setStatus(app, "ĐÃ NẠP XONG ✓  (" + hhmm(now) + " " + dmy(now) + ")  Bấm nút FEED trên máy in để lấy số.", colOK);
  } else if (!app.jobDoneText.empty()) {
    setStatus(app, app.jobDoneText, colOK);
  } else {
    setStatus(app, "Đã gửi lệnh in thử – kiểm tra phiếu in ra.", colOK);
  }
  noteJobEnded(app, app.jobErr);
  app.jobDoneText.clear();
}

void queueOffCommand(App& app) {
  runRaw(app, Job::QueueOff, "Đang tắt chế độ lấy số…", "Đã tắt chế độ lấy số trên máy in.", queueOffSteps(app.cfg));
}

void dailyTick(App& app) {
  if (app.busy) return;
  readUI(app);
  refresh(app);  // keeps the preview's date and time current
  const Config& c = app.cfg;
  if (c.ModelSet && c.AutoDaily && !c.LastUpload.empty() && ymd(app.now()) != c.LastUpload) run(app, Job::Upload, true);
}

}  // namespace qv
