// Print queues through CUPS: the same raw jobs, one per block, and the same
// messages as the Windows print queue. The server is the one libcups is set
// up for (CUPS_SERVER, client.conf, else the local scheduler).
#include <cups/cups.h>

#include <string>

#include "link/spool.h"

namespace qv {

namespace {

constexpr const char* kDocName = "So thu tu";
// Reaching the scheduler, as for a LAN printer; then any one reply of it.
constexpr int kConnectMs = 4000;
constexpr double kReplySeconds = 30.0;

// The scheduler's text for the last failed request of this thread.
std::string lastError() {
  const char* text = cupsLastErrorString();
  if (text && *text) return text;
  return ippErrorString(cupsLastError());
}

// Owns one connection to the scheduler; nothing stays open between jobs.
class Server {
 public:
  Server()
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr)) {
    // Without a callback a reply that does not come within the time fails
    // the request instead of waiting for ever.
    if (http_) httpSetTimeout(http_, kReplySeconds, nullptr, nullptr);
  }
  ~Server() {
    if (http_) httpClose(http_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  http_t* get() const { return http_; }
  // Why the connection could not be made, naming the scheduler (a host and
  // port, or a local socket's path).
  static std::string whyNot() {
    std::string where = cupsServer();
    if (!where.starts_with('/')) where += ":" + std::to_string(ippPort());
    return where + ": " + lastError();
  }

 private:
  http_t* http_;
};

std::string openFailed(const std::string& printer, const std::string& why) {
  return fillMsg("không mở được máy in \"%s\" (%v)", {printer, why});
}

// A job that did not get all its data is taken back, so that the printer
// never receives a block cut short. Best effort, on a connection of its own
// (the job's may be broken).
void cancelJob(const std::string& printer, int job) {
  Server s;
  if (s.get()) cupsCancelJob2(s.get(), printer.c_str(), job, 0);
}

}  // namespace

Status rawPrint(const std::string& printer, const Bytes& data) {
  Server s;
  if (!s.get()) return fail(openFailed(printer, Server::whyNot()));
  cups_dest_t* dest = cupsGetNamedDest(s.get(), printer.c_str(), nullptr);
  if (!dest) return fail(openFailed(printer, lastError()));
  cupsFreeDests(1, dest);

  const int job = cupsCreateJob(s.get(), printer.c_str(), kDocName, 0, nullptr);
  if (job == 0) return fail(fillMsg("máy in báo lỗi khi bắt đầu in (%v)", {lastError()}));
  if (cupsStartDocument(s.get(), printer.c_str(), job, kDocName, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    const std::string why = lastError();
    cancelJob(printer, job);
    return fail(fillMsg("máy in báo lỗi khi bắt đầu in (%v)", {why}));
  }
  const bool written = cupsWriteRequestData(s.get(), data.data(), data.size()) == HTTP_STATUS_CONTINUE;
  if (!written || cupsFinishDocument(s.get(), printer.c_str()) != IPP_STATUS_OK) {
    const std::string why = lastError();
    cancelJob(printer, job);
    return fail(fillMsg("gửi dữ liệu tới máy in lỗi (%v)", {why}));
  }
  return {};
}

std::vector<std::string> listPrinters() {
  Server s;
  if (!s.get()) return {};
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(s.get(), &dests);
  std::vector<std::string> names;
  // Instances (saved option sets of one queue) are not queues of their own.
  for (int i = 0; i < count; ++i)
    if (!dests[i].instance) names.emplace_back(dests[i].name);
  cupsFreeDests(count, dests);
  return names;
}

}  // namespace qv
