// quorvan-cli send: a job sent to one printer or to many at once, with the
// texts the window shows for it.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "cli/commands.h"
#include "cli/jobs.h"
#include "cli/journal.h"
#include "cli/parallel.h"
#include "cli/printers.h"
#include "link/link.h"

namespace qv::cli {

namespace {

constexpr std::string_view kUsageText =
    "Usage: quorvan-cli send --config FILE [--host ADDR[:PORT]]... [--config FILE [--host ...]...]...\n"
    "                        [--upload | --test | --kind-test | --queue-off]\n"
    "                        [--now YYYY-MM-DDTHH:MM] [--parallel N] [--no-journal]\n"
    "Sends a job to the printer over the link chosen in the settings (LAN or\n"
    "print queue), step by step with its pauses. Without a job flag the job is\n"
    "the upload of the ticket template, as for steps.\n"
    "  --config FILE  settings file (at least one): the ticket, and the printer\n"
    "                 unless hosts follow it\n"
    "  --host ADDR[:PORT]  a LAN printer programmed from the settings file named\n"
    "                 before it (or the first one), in place of the file's own\n"
    "                 link; PORT defaults to the file's port. Any number of times.\n"
    "                 One printer named twice, however its address is written\n"
    "                 (127.0.0.1, 127.1, localhost), is refused: the hosts are\n"
    "                 resolved before anything is sent.\n"
    "  --upload       upload the ticket template (the default); on success\n"
    "                 today's date is recorded as lastUpload in the settings file\n"
    "                 (with several printers: once all printers of that file\n"
    "                 were programmed), changing only that value of the file\n"
    "                 as it is then\n"
    "  --test         print one test ticket\n"
    "  --kind-test    print the ticket in the three encodings\n"
    "  --queue-off    switch the printer's numbering mode off\n"
    "  --now TIME     local time the ticket is built for (default: now)\n"
    "  --parallel N   printers served at the same time (1 to 64, default 8; fewer\n"
    "                 when the system cannot start that many threads)\n"
    "  --no-journal   write no journal line (below)\n"
    "One printer: progress goes to standard error; the outcome, as the window\n"
    "shows it, to standard output, or \"Lỗi: ...\" to standard error.\n"
    "Several printers: they are served in parallel, and a failure on one never\n"
    "stops the others; standard output gets one result line per printer as it\n"
    "finishes (\"ADDRESS: outcome\", the settings file added in parentheses when\n"
    "there are several) and the last line \"N printers programmed, M failed\".\n"
    "Every printer's outcome is also appended to the journal beside its settings\n"
    "file (NAME.log for NAME.json; at 1 MiB it moves to NAME.log.1): the time,\n"
    "the job, the printer, OK or the error, the duration. A journal that cannot\n"
    "be written is named on standard error and fails nothing.\n"
    "Exit status: 0 sent (to every printer), 1 the job could not be built or\n"
    "sent (to some printer), 2 usage error or, with one printer, a settings\n"
    "file that cannot be read.\n";

constexpr std::size_t kDefaultParallel = 8;
constexpr std::size_t kMaxParallel = 64;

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

std::string doneText(const JobTexts& texts, const LocalTime& done) {
  if (texts.done) return texts.done;
  return "ĐÃ NẠP XONG ✓  (" + hhmm(done) + " " + dmy(done) + ")  Bấm nút FEED trên máy in để lấy số.";
}

// One settings file of the command line, loaded, with its job built.
struct Loaded {
  SettingsGroup group;
  std::string path;
  std::optional<Config> cfg;  // none: the file cannot be read
  Result<Steps> steps = fail("");
};

// One printer: the settings it is programmed with (the link overridden for
// a --host) and the line that names it.
struct Printer {
  std::size_t source;  // index into the loaded files
  Config cfg;
  std::string label;
};

std::optional<std::size_t> parallelArg(Args& a) {
  const auto text = a.value("parallel");
  if (!text) return kDefaultParallel;
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
  if (ec != std::errc() || end != text->data() + text->size() || n < 1 || n > kMaxParallel) {
    a.error("--parallel wants 1 to 64, got " + *text);
    return std::nullopt;
  }
  return n;
}

Result<Steps> buildFor(const Config& c, const LocalTime& now, Job job) {
  // As in the window: the programmes run only once a printer model is chosen;
  // switching the numbering mode off needs no model.
  if (job != Job::QueueOff && !c.ModelSet) return fail("chưa chọn model máy in");
  return buildJob(c, now, job);
}

std::vector<Loaded> loadAll(const Args& a, const std::vector<SettingsGroup>& groups, const LocalTime& now, Job job) {
  std::vector<Loaded> out;
  for (const SettingsGroup& g : groups) {
    Loaded l{g, g.file, loadSettings(a, g.file)};
    if (l.cfg)
      l.steps = buildFor(withDesignLogo(*l.cfg, g.file), now, job);
    else
      l.steps = fail(fillMsg("không đọc được tệp cài đặt %s", {g.file}));
    out.push_back(std::move(l));
  }
  return out;
}

// The printers of every file, in command-line order.
std::vector<Printer> printersOf(const std::vector<Loaded>& files) {
  std::vector<Printer> out;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Loaded& f = files[i];
    const Config base = f.cfg.value_or(Config{});
    auto add = [&](Config c, const std::string& typed) {
      std::string target = f.cfg ? linkTarget(c) : typed;
      if (files.size() > 1 && target != f.group.file) target += " (" + f.group.file + ")";
      out.push_back({i, std::move(c), std::move(target)});
    };
    if (f.group.hosts.empty()) add(base, f.group.file);
    for (const HostPort& h : f.group.hosts) {
      Config c = base;
      c.ConnType = Link::Tcp;
      c.Host = h.host;
      if (h.port) c.Port = *h.port;
      add(std::move(c), h.host);
    }
  }
  return out;
}

// What names a printer: its link as written and, for the LAN, every address
// it resolves to, so that one printer under two spellings ("127.1",
// "localhost") is seen as one. Empty for a file that cannot be read.
std::vector<std::vector<std::string>> printerNames(const std::vector<Loaded>& files,
                                                   const std::vector<Printer>& printers, std::size_t parallel) {
  std::vector<std::vector<std::string>> names(printers.size());
  if (printers.size() < 2) return names;
  // Names are looked up in parallel: a name that does not resolve costs the
  // connection limit, and it must not cost that once per printer in turn.
  forEachParallel(printers.size(), parallel, [&](std::size_t i) {
    const Printer& p = printers[i];
    if (!files[p.source].cfg) return;
    names[i].push_back(linkTarget(p.cfg));
    if (p.cfg.ConnType == Link::Tcp)
      for (std::string& a : tcpAddresses(p.cfg.Host, p.cfg.Port)) names[i].push_back(std::move(a));
  });
  return names;
}

// A printer named twice is refused, however it is spelled: two jobs at once
// would mix their blocks on it.
void refuseTwice(Args& a, const std::vector<Printer>& printers, const std::vector<std::vector<std::string>>& names) {
  for (std::size_t i = 0; i < printers.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) {
      const auto same = std::ranges::find_first_of(names[i], names[j]);
      if (same == names[i].end()) continue;
      const std::string first = linkTarget(printers[j].cfg), second = linkTarget(printers[i].cfg);
      if (first == second)
        a.error("printer " + first + " is named twice");
      else
        a.error("printers " + first + " and " + second + " are one printer (" + *same + "): name it once");
      return;
    }
}

int failed(const std::string& message) {
  std::fprintf(stderr, "Lỗi: %s\n", message.c_str());
  return kFailed;
}

// Records today's upload in a settings file as it is now, keeping what was
// saved there while the job ran; the printers are programmed either way,
// only the record of it can be missing.
void recordUpload(const Args& a, const std::string& path) {
  if (Status done = recordLastUpload(path, ymd(localNow())); !done)
    std::fprintf(stderr, "quorvan-cli %s: cannot save the upload date to %s (%s)\n", a.command().c_str(), path.c_str(),
                 done.error().msg.c_str());
}

// One printer, as the window does it.
int sendOne(const Args& a, Job job, const Loaded& file, const Printer& p, JobJournal& journal) {
  if (!file.cfg) return kUsage;  // loadSettings has said why
  const std::string target = linkTarget(p.cfg);
  if (!file.steps) {
    journal.note(file.path, target, file.steps.error().msg, {});
    return failed(file.steps.error().msg);
  }
  const JobTexts texts = textsOf(job);
  std::fprintf(stderr, "%s\n", texts.working);
  LinkOptions o;
  o.progress = [&](const StepProgress& s) {
    std::fprintf(stderr, "bước %zu/%zu: %zu byte → %s\n", s.number, s.count, s.bytes, p.label.c_str());
  };
  const auto start = std::chrono::steady_clock::now();
  const Status sent = runSteps(p.cfg, *file.steps, o);
  journal.note(file.path, target, sent ? "" : sent.error().msg, since(start));
  if (!sent) return failed(sent.error().msg);
  std::printf("%s\n", doneText(texts, localNow()).c_str());
  if (job == Job::Upload) recordUpload(a, file.path);
  return kOk;
}

// Every printer, at most `parallel` at a time; one result line each.
int sendMany(const Args& a, Job job, const std::vector<Loaded>& files, const std::vector<Printer>& printers,
             std::size_t parallel, JobJournal& journal) {
  const JobTexts texts = textsOf(job);
  std::fprintf(stderr, "%s\n", texts.working);
  std::mutex out;  // one line at a time on either stream
  std::vector<char> ok(printers.size(), 0);
  const std::size_t workers = forEachParallel(printers.size(), parallel, [&](std::size_t i) {
    const Printer& p = printers[i];
    const Loaded& file = files[p.source];
    LinkOptions o;
    o.progress = [&](const StepProgress& s) {
      std::lock_guard lock(out);
      std::fprintf(stderr, "%s: bước %zu/%zu: %zu byte\n", p.label.c_str(), s.number, s.count, s.bytes);
    };
    const auto start = std::chrono::steady_clock::now();
    Status sent = file.steps ? runSteps(p.cfg, *file.steps, o) : Status(std::unexpected(file.steps.error()));
    if (file.cfg) journal.note(file.path, linkTarget(p.cfg), sent ? "" : sent.error().msg, since(start));
    ok[i] = sent.has_value();
    const std::string outcome = sent ? doneText(texts, localNow()) : "Lỗi: " + sent.error().msg;
    std::lock_guard lock(out);
    std::printf("%s: %s\n", p.label.c_str(), outcome.c_str());
    std::fflush(stdout);
  });

  if (workers < std::min(parallel, printers.size()))
    std::fprintf(stderr, "quorvan-cli %s: only %zu of %zu printers could be served at a time (no more threads)\n",
                 a.command().c_str(), workers, std::min(parallel, printers.size()));
  std::size_t good = 0;
  for (char k : ok) good += k != 0;
  if (job == Job::Upload) {
    for (std::size_t f = 0; f < files.size(); ++f) {
      bool all = files[f].cfg.has_value();
      for (std::size_t i = 0; i < printers.size(); ++i) all = all && (printers[i].source != f || ok[i]);
      if (all) recordUpload(a, files[f].path);
    }
  }
  std::printf("%zu printers programmed, %zu failed\n", good, printers.size() - good);
  return good == printers.size() ? kOk : kFailed;
}

}  // namespace

int cmdSend(Args& a) {
  if (a.help()) {
    usage(kUsageText);
    return kOk;
  }
  const auto options = a.values({"config", "host"});
  const std::optional<LocalTime> now = nowArg(a);
  const std::optional<std::size_t> parallel = parallelArg(a);
  const Job job = jobFlag(a);
  JobJournal journal(a, job, !a.flag("no-journal"));
  const auto groups = groupPrinters(options);
  if (!groups) a.error(groups.error().msg);
  if (groups && groups->empty()) a.error("--config FILE is required: it names the printer to send to");
  if (a.bad() || !now || !parallel) return kUsage;

  const std::vector<Loaded> files = loadAll(a, *groups, *now, job);
  const std::vector<Printer> printers = printersOf(files);
  refuseTwice(a, printers, printerNames(files, printers, *parallel));
  if (a.bad()) return kUsage;
  if (printers.size() == 1) return sendOne(a, job, files[0], printers[0], journal);
  return sendMany(a, job, files, printers, *parallel, journal);
}

}  // namespace qv::cli
