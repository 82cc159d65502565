// quorvan-cli send: a job sent to the printer over the link of the settings,
// with the texts the window shows for it.
#include <cstdio>
#include <string>

#include "base/clock.h"
#include "cli/commands.h"
#include "cli/jobs.h"
#include "link/link.h"

namespace qv::cli {

namespace {

constexpr std::string_view kUsageText =
    "Usage: quorvan-cli send --config FILE [--queue-off | --upload | --test | --kind-test]\n"
    "                        [--now YYYY-MM-DDTHH:MM]\n"
    "Sends a job to the printer over the link chosen in the settings (LAN or\n"
    "Windows print queue), step by step with its pauses. Progress goes to\n"
    "standard error; the outcome, as the window shows it, to standard output,\n"
    "or \"Lỗi: ...\" to standard error. Without a job flag the job switches the\n"
    "printer's numbering mode off.\n"
    "  --config FILE  settings file (required)\n"
    "  --queue-off    switch the printer's numbering mode off\n"
    "  --upload       upload the ticket template; on success today's date is\n"
    "                 recorded as lastUpload in FILE\n"
    "  --test         print one test ticket\n"
    "  --kind-test    print the ticket in the three encodings\n"
    "  --now TIME     local time the ticket is built for (default: now)\n"
    "Exit status: 0 sent, 1 the job could not be built or sent, 2 usage error\n"
    "or a settings file that cannot be read.\n";

// What the window shows while a job runs and when it succeeds.
struct JobTexts {
  const char* working;
  const char* done;  // nullptr: the upload's own text with the time
};

JobTexts textsOf(Job job) {
  switch (job) {
    case Job::Upload:
      return {"Đang nạp lên máy in… (máy in đang lưu, vui lòng chờ)", nullptr};
    case Job::Test:
    case Job::KindTest:
      return {"Đang in thử…", "Đã gửi lệnh in thử – kiểm tra phiếu in ra."};
    case Job::QueueOff:
      break;
  }
  return {"Đang tắt chế độ lấy số…", "Đã tắt chế độ lấy số trên máy in."};
}

int failed(const std::string& message) {
  std::fprintf(stderr, "Lỗi: %s\n", message.c_str());
  return kFailed;
}

}  // namespace

int cmdSend(Args& a) {
  if (a.help()) {
    usage(kUsageText);
    return kOk;
  }
  const std::optional<std::string> configFile = a.value("config");
  const std::optional<LocalTime> now = nowArg(a);
  Job job = Job::QueueOff;
  int jobs = 0;
  for (auto [name, j] : {std::pair{"queue-off", Job::QueueOff},
                         {"upload", Job::Upload},
                         {"test", Job::Test},
                         {"kind-test", Job::KindTest}}) {
    if (a.flag(name)) {
      job = j;
      ++jobs;
    }
  }
  if (jobs > 1) a.error("choose at most one of --queue-off, --upload, --test and --kind-test");
  if (!configFile) a.error("--config FILE is required: it names the printer to send to");
  if (a.bad() || !now) return kUsage;
  std::string path;
  std::optional<Config> c = loadSettings(a, configFile, &path);
  if (!c) return kUsage;

  // As in the window: the programmes run only once a printer model is chosen;
  // switching the numbering mode off needs no model.
  if (job != Job::QueueOff && !c->ModelSet) return failed("chưa chọn model máy in");
  const Result<Steps> steps = buildJob(*c, *now, job);
  if (!steps) return failed(steps.error().msg);

  const JobTexts texts = textsOf(job);
  std::fprintf(stderr, "%s\n", texts.working);
  const std::string target = linkTarget(*c);
  LinkOptions o;
  o.progress = [&](const StepProgress& p) {
    std::fprintf(stderr, "bước %zu/%zu: %zu byte → %s\n", p.number, p.count, p.bytes, target.c_str());
  };
  if (auto sent = runSteps(*c, *steps, o); !sent) return failed(sent.error().msg);

  if (texts.done) {
    std::printf("%s\n", texts.done);
    return kOk;
  }
  const LocalTime done = localNow();
  c->LastUpload = ymd(done);
  std::printf("ĐÃ NẠP XONG ✓  (%s %s)  Bấm nút FEED trên máy in để lấy số.\n", hhmm(done).c_str(), dmy(done).c_str());
  // The printer is programmed either way; only the record of it is missing.
  if (!saveConfigTo(*c, path))
    std::fprintf(stderr, "quorvan-cli %s: cannot save the upload date to %s\n", a.command().c_str(), path.c_str());
  return kOk;
}

}  // namespace qv::cli
