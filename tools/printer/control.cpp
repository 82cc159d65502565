#include "control.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

#include "base/fileio.h"
#include "signals.h"

namespace qv::printer {

namespace {

// The largest port file read: two short lines.
constexpr std::int64_t kMaxPortFile = 4096;
constexpr std::string_view kControlKey = "control ";
// How long the client waits to be connected and to send its line, and then
// for the whole reply (FEED 1000 takes a while).
constexpr int kClientSendMs = 3000;
constexpr auto kClientReplyWait = std::chrono::seconds(120);
constexpr int kClientPollMs = 500;
// How long a reply may take to be written before its client is dropped.
constexpr int kReplyMs = 2000;

std::optional<int> portNumber(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 1 || v > 65535) return std::nullopt;
  return v;
}

std::string listed(const std::string& slips) { return slips.empty() ? "" : "; slips written before:" + slips; }

// Presses FEED count times: "OK count" and the slips written, then, for
// each kind of press that printed no ticket, its console line; or "ERR"
// at the first slip that could not be written.
std::string pressFeed(int count, const ControlHooks& hooks) {
  std::string slips;
  std::map<std::string, int> blank;  // console lines of presses without a ticket
  const std::string of = " of " + std::to_string(count);
  for (int i = 1; i <= count; ++i) {
    const std::optional<Press> p = hooks.press();
    if (!p) return "ERR stopping after " + std::to_string(i - 1) + of + " presses" + listed(slips) + "\n";
    for (const std::string& s : p->slips) slips += " " + s;
    if (!p->lost.empty())
      return "ERR press " + std::to_string(i) + of + ": " + p->lost + "; the ticket was not printed and its number " +
             "is not used up" + listed(slips) + "\n";
    if (!p->stateSaved) return "ERR the state cannot be saved to " + hooks.statePath + "; the printer stops\n";
    if (p->slips.empty()) ++blank[p->line];
  }
  std::string reply = "OK " + std::to_string(count) + slips + "\n";
  for (const auto& [line, n] : blank) reply += line + (n > 1 ? " (" + std::to_string(n) + " presses)" : "") + "\n";
  return reply;
}

}  // namespace

std::string answerControl(const std::string& cmd, const ControlHooks& hooks) {
  if (cmd == "STOP") {
    hooks.stop();
    return "OK stopping\n";
  }
  if (cmd == "SYNC") {
    // Lets a script wait until everything it sent has been printed.
    if (hooks.settle(kSyncWait)) return "OK\n";
    return "ERR the printer is still reading or printing what was sent before SYNC (more than " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kSyncWait).count()) + " s)\n";
  }
  if (cmd.rfind("FEED", 0) == 0) {
    int count = 1;
    const std::string arg = cmd.substr(4);
    if (!arg.empty()) {
      const char* first = arg.data() + (arg[0] == ' ' ? 1 : 0);
      const char* last = arg.data() + arg.size();
      auto [ptr, ec] = std::from_chars(first, last, count);
      if (ec != std::errc() || ptr != last || count < 1 || count > kMaxFeedCount)
        return "ERR FEED takes a count of 1 to " + std::to_string(kMaxFeedCount) + "\n";
    }
    hooks.settle(kFeedWait);
    return pressFeed(count, hooks);
  }
  return "ERR unknown command (FEED [n], SYNC or STOP)\n";
}

// --- the port ------------------------------------------------------------------

struct ControlPort::Client {
  net::Socket h;
  std::string line;
  Clock::time_point since;
};

ControlPort::ControlPort(net::Listener& listener, ControlHooks hooks) : listener_(listener), hooks_(std::move(hooks)) {}

ControlPort::~ControlPort() = default;

void ControlPort::watch(std::vector<const net::Socket*>& socks) {
  first_ = socks.size();
  socks.push_back(&listener_.socket);
  watched_.clear();
  for (auto& c : clients_) {
    watched_.push_back(c.get());
    socks.push_back(&c->h);
  }
}

void ControlPort::serve(const std::vector<bool>& ready) {
  for (std::size_t k = 0; k < watched_.size(); ++k)
    if (ready[first_ + 1 + k]) read(*watched_[k]);
  if (ready[first_]) accept();
}

void ControlPort::expire(Clock::time_point now) {
  std::erase_if(clients_, [&](const auto& c) { return !c->h.valid() || now - c->since > kControlLimit; });
}

// Takes in the control clients waiting; with every slot taken, the one
// that has waited longest for its line makes room. A line that came with
// the connection is answered at once.
void ControlPort::accept() {
  for (int n = 0; n < kBacklog; ++n) {
    net::Socket h = net::accept(listener_.socket);
    if (!h.valid()) return;
    std::erase_if(clients_, [](const auto& c) { return !c->h.valid(); });
    if (clients_.size() >= kMaxControl)
      clients_.erase(std::ranges::min_element(clients_, {}, [](const auto& c) { return c->since; }));
    clients_.push_back(std::make_unique<Client>(Client{std::move(h), {}, Clock::now()}));
    read(*clients_.back());
  }
}

void ControlPort::read(Client& c) {
  char b[256];
  const long n = c.h.readSome(b, sizeof b);
  if (n == net::kWouldBlock) return;
  if (n <= 0) {
    c.h = net::Socket();
    return;
  }
  c.line.append(b, static_cast<size_t>(n));
  const size_t eol = c.line.find('\n');
  std::string reply;
  if (eol != std::string::npos) {
    std::string cmd = c.line.substr(0, eol);
    if (!cmd.empty() && cmd.back() == '\r') cmd.pop_back();
    reply = answerControl(cmd, hooks_);
  } else if (c.line.size() > kMaxControlLine) {
    reply = "ERR line too long\n";
  } else {
    return;
  }
  c.h.writeAll(reply, kReplyMs);
  c.h = net::Socket();
}

// --- the port file -------------------------------------------------------------

Status writePortFile(const std::string& path, int printPort, int controlPort) {
  const std::string text =
      "print " + std::to_string(printPort) + "\n" + std::string(kControlKey) + std::to_string(controlPort) + "\n";
  if (!files::saveText(text, path)) return fail("cannot write the port file " + path);
  return {};
}

Result<int> readControlPort(const std::string& path) {
  auto text = files::readRegular(path, kMaxPortFile);
  if (!text) return fail("cannot read the port file " + path);
  const std::string_view t = *text;
  const size_t at = t.find(kControlKey);
  std::optional<int> port;
  if (at != std::string_view::npos) {
    const size_t from = at + kControlKey.size();
    const size_t end = t.find('\n', from);
    port = portNumber(t.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
  }
  if (!port) return fail("the port file " + path + " names no control port");
  return *port;
}

// --- the client ----------------------------------------------------------------

int controlCommand(int port, const std::string& line) {
  net::startup();
  ignoreBrokenPipes();
  net::Socket h = net::connectWithin(net::loopback(false, port), kClientSendMs);
  if (!h.valid()) {
    std::fprintf(stderr, "quorvan-printer: no printer answers on control port 127.0.0.1:%d\n", port);
    return 1;
  }
  if (!h.writeAll(line + "\n", kClientSendMs)) {
    std::fprintf(stderr, "quorvan-printer: cannot send to control port %d\n", port);
    return 1;
  }
  std::string reply;
  char b[4096];
  const auto end = Clock::now() + kClientReplyWait;
  std::vector<bool> ready;
  while (Clock::now() < end) {
    net::waitReadable({&h}, ready, kClientPollMs);
    const long n = h.readSome(b, sizeof b);
    if (n == net::kWouldBlock) continue;
    if (n <= 0) break;
    reply.append(b, static_cast<size_t>(n));
  }
  if (reply.empty()) {
    std::fprintf(stderr, "quorvan-printer: the printer on control port %d closed the connection without an answer\n",
                 port);
    return 1;
  }
  // A reply that cannot be written is seen when standard output is closed.
  std::fputs(reply.c_str(), stdout);
  return reply.rfind("OK", 0) == 0 ? 0 : 1;
}

}  // namespace qv::printer
