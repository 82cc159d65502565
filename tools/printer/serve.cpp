#include "serve.h"

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "console.h"
#include "control.h"
#include "base/fileio.h"
#include "net/socket.h"
#include "printer.h"
#include "saving.h"
#include "scheduler.h"
#include "serve_limits.h"
#include "signals.h"

namespace qv::printer {

namespace {

// The printer and its two ports on one loop: the control port is served
// first in every turn, so that FEED waits for no print connection.
class Server {
 public:
  Server(const ServeOptions& o, Stored stored, const std::string& statePath, net::Listener& print,
         net::Listener& control, const std::atomic<bool>& stop)
      : saver_(o.out, statePath),
        p_(printerOptions(o), std::move(stored)),
        sched_(p_, saver_, print, o.readRate, o.autoFeed),
        control_(control, hooks()),
        stop_(stop) {}

  const std::string& slipDir() const { return saver_.slipDir(); }

  int run() {
    std::vector<const net::Socket*> socks;
    std::vector<bool> ready;
    while (!stop_ && !stopAsked_ && !saver_.stateLost()) {
      socks.clear();
      control_.watch(socks);
      const int timeoutMs = sched_.watch(socks, Clock::now());
      if (net::waitReadable(socks, ready, timeoutMs)) {
        // What the control port asks is the printer's own time: no print
        // connection is counted idle or slow for it.
        const auto before = Clock::now();
        control_.serve(ready);
        sched_.ownTime(Clock::now() - before);
        sched_.serve(ready);
      }
      sched_.collectWritten();
      const auto now = Clock::now();
      sched_.reap(now);
      control_.expire(now);
    }
    sched_.endAll("printer stopping");
    p_.tearOff("shutdown");
    saver_.saveState(p_);
    // What the connections cut is written before the printer goes.
    while (saver_.waiting() > 0) {
      saver_.waitWritten(kTickMs);
      sched_.collectWritten();
    }
    sched_.collectWritten();
    logLine("quorvan-printer: stopped");
    return saver_.stateLost() ? 1 : 0;
  }

 private:
  Options printerOptions(const ServeOptions& o) {
    Options po;
    po.paper = o.paper;
    po.onCut = [this](Slip&& s) { return sched_.keep(std::move(s)); };
    po.stopAtCut = true;
    return po;
  }

  ControlHooks hooks() {
    return ControlHooks{
        .statePath = saver_.statePath(),
        .stop = [this] { stopAsked_ = true; },
        .settle = [this](Clock::duration limit) { return sched_.settle(limit); },
        .press = [this] { return press(); },
    };
  }

  std::optional<Press> press() {
    if (stop_) return std::nullopt;
    saver_.startRecord();
    Press r;
    r.line = p_.feed();
    Saver::Record record = saver_.takeRecord();
    logLine(r.line);
    r.slips = std::move(record.written);
    r.lost = std::move(record.lost);
    saver_.saveState(p_);
    r.stateSaved = !saver_.stateLost();
    return r;
  }

  Saver saver_;
  Printer p_;        // cuts through sched_
  Scheduler sched_;  // after p_ and saver_, which it serves through
  ControlPort control_;
  const std::atomic<bool>& stop_;
  bool stopAsked_ = false;
};

// Listens on the print and control ports and writes the port file; nothing
// when it cannot (the reason is on standard error).
struct Ports {
  net::Listener print, control;
};

std::optional<Ports> listen(const ServeOptions& o) {
  auto print = net::listenOn(o.host, o.port, kBacklog, o.readRate > 0 ? kPacedBuffer : 0);
  if (!print) {
    warnLine("quorvan-printer: " + print.error());
    return std::nullopt;
  }
  auto control = net::listenOn("127.0.0.1", o.controlPort, kBacklog, 0);
  if (!control) {
    warnLine("quorvan-printer: control port: " + control.error());
    return std::nullopt;
  }
  if (!net::isLoopback(o.host)) {
    const std::string where = net::addressText(o.host, print->port);
    warnLine("WARNING: listening on " + where + ", which is NOT a loopback address: any machine that can reach it");
    warnLine("WARNING: can send print jobs and re-programme this virtual printer. FEED stays on 127.0.0.1 only.");
  }
  if (!o.portFile.empty())
    if (auto written = writePortFile(o.portFile, print->port, control->port); !written) {
      warnLine("quorvan-printer: " + written.error().msg);
      return std::nullopt;
    }
  return Ports{std::move(*print), std::move(*control)};
}

}  // namespace

int serve(const ServeOptions& o) {
  net::startup();
  ignoreBrokenPipes();
  // From here on Ctrl+C and SIGTERM only raise the flag; nothing below
  // waits without looking at it for long.
  static std::atomic<bool> stop{false};
  onStop(&stop);

  const std::string statePath = o.state.empty() ? files::joinPath(o.out, "printer-state.json") : o.state;
  auto started = startUp(o.out, statePath);
  if (!started) return 1;
  auto ports = listen(o);
  if (!ports) return 1;

  Server server(o, std::move(started->stored), statePath, ports->print, ports->control, stop);
  logLine("quorvan-printer: printing on " + net::addressText(o.host, ports->print.port) +
          ", FEED on control port 127.0.0.1:" + std::to_string(ports->control.port) + ", paper " +
          std::to_string(o.paper) + " dots, slips in " + server.slipDir() +
          (o.autoFeed > 0 ? ", " + std::to_string(o.autoFeed) + " FEED after each programme" : "") +
          (o.readRate > 0 ? ", reading " + std::to_string(o.readRate) + " bytes a second" : ""));
  const int status = server.run();
  if (logComplete()) return status;
  warnLine("quorvan-printer: the log on standard output is incomplete");
  return status == 0 ? 1 : status;
}

}  // namespace qv::printer
