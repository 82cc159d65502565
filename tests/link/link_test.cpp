#include "link/link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/hex.h"
#include "choice_names.h"
#include "link/spool.h"
#include "net/socket.h"
#include "sink.h"
#include "testnet.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::Peer;
using test::Sink;

// Bytes of every value, zeros included, in no simple pattern.
Bytes noise(size_t n, unsigned seed) {
  Bytes b(n, '\0');
  for (auto& c : b) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 23);
  }
  return b;
}

Config tcpTo(const std::string& host, std::int64_t port) {
  Config c = defaultConfig();
  c.ConnType = Link::Tcp;
  c.Host = host;
  c.Port = port;
  return c;
}

std::string connMsg(const std::string& host, const std::string& port) {
  return "không kết nối được " + host + ":" + port + " – kiểm tra IP / cáp mạng";
}

// Records the progress and the pauses of a run as one line of events.
struct Recorder {
  std::string events;
  LinkOptions options(LinkOptions o = {}) {
    o.sleep = [this](std::chrono::milliseconds w) { events += "sleep " + std::to_string(w.count()) + "; "; };
    o.progress = [this](const StepProgress& p) {
      events +=
          "send " + std::to_string(p.number) + "/" + std::to_string(p.count) + " " + std::to_string(p.bytes) + "; ";
    };
    return o;
  }
};

TEST(TcpAddress, BracketsEveryHostWithAColon) {
  struct Case {
    const char* host;
    std::int64_t port;
    const char* address;
  } cases[] = {{"192.168.1.50", 9100, "192.168.1.50:9100"},
               {"fe80::1", 9100, "[fe80::1]:9100"},
               {"10.0.0.5:9100", 9100, "[10.0.0.5:9100]:9100"},
               {"printer.local", 0, "printer.local:0"}};
  for (const auto& k : cases) EXPECT_EQ(tcpAddress(k.host, k.port), k.address);
}

TEST(RunSteps, EachBlockArrivesExactlyOnItsOwnConnectionThenItsPause) {
  Sink sink;
  ASSERT_TRUE(sink.ok());
  const Steps steps = {{Bytes("\x1b@\x00", 3), 10ms},
                       {Bytes(), 5000ms},  // skipped with its pause
                       {noise(300000, 7), 20ms},
                       {Bytes("\x1f\x1b\x16\x0f", 4), 30ms}};
  Recorder rec;
  auto sent = runSteps(tcpTo("127.0.0.1", sink.port()), steps, rec.options());
  ASSERT_TRUE(sent.has_value()) << sent.error().msg;
  auto got = sink.stop();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(toHex(got[0]), "1b4000");
  EXPECT_TRUE(got[1] == steps[2].data) << "block 2: " << got[1].size() << " bytes arrived";
  EXPECT_EQ(toHex(got[2]), "1f1b160f");
  EXPECT_EQ(rec.events, "send 1/3 3; sleep 10; send 2/3 300000; sleep 20; send 3/3 4; sleep 30; ");
}

TEST(RunSteps, OnlyEmptyStepsSucceedAtOnceWithoutConnecting) {
  Recorder rec;
  // An empty host would fail any connection attempt.
  auto r = runSteps(tcpTo("", 9100), {{Bytes(), 5000ms}, {Bytes(), 0ms}}, rec.options());
  EXPECT_TRUE(r.has_value());
  EXPECT_EQ(runSteps(tcpTo("", 9100), {}, rec.options()), Status{});
  EXPECT_EQ(rec.events, "");
}

TEST(RunSteps, PeerThatNeverReadsEndsTheListAtTheWriteDeadline) {
  Sink sink({Peer::Read, Peer::Stall});
  ASSERT_TRUE(sink.ok());
  const Steps steps = {{Bytes("first"), 10ms}, {noise(16 << 20, 3), 20ms}, {Bytes("third"), 30ms}};
  Recorder rec;
  auto r = runSteps(tcpTo("127.0.0.1", sink.port()), steps, rec.options({.writeLimit = 300ms, .storeRate = 0}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().msg, "gửi dữ liệu tới 127.0.0.1:" + std::to_string(sink.port()) +
                               " quá thời hạn 300 ms – máy in không nhận hết dữ liệu");
  EXPECT_EQ(rec.events, "send 1/3 5; sleep 10; send 2/3 16777216; ");
  auto got = sink.stop();
  ASSERT_EQ(got.size(), 2u) << "the third block must not be sent";
  EXPECT_EQ(got[0], "first");
}

TEST(SendTCP, ConnectionFailuresGiveTheConnectionMessage) {
  const int closed = test::freePort();
  struct Case {
    std::string host;
    std::int64_t port;
    std::string message;
  } cases[] = {
      {"", 9100, "chưa nhập địa chỉ IP máy in"},
      {"127.0.0.1", closed, connMsg("127.0.0.1", std::to_string(closed))},  // refused
      {"10.0.0.5:9100", 9100, connMsg("10.0.0.5:9100", "9100")},            // a port typed into the host
      {"no-such-printer.invalid", 9100, connMsg("no-such-printer.invalid", "9100")},
      {"127.0.0.1", 0, connMsg("127.0.0.1", "0")},
      {"127.0.0.1", -1, connMsg("127.0.0.1", "-1")},
      {"127.0.0.1", 65536, connMsg("127.0.0.1", "65536")},
      {"127.0.0.1", std::int64_t{1} << 40, connMsg("127.0.0.1", "1099511627776")},
  };
  for (const auto& k : cases) {
    auto r = sendTCP(k.host, k.port, "x", {.connectLimit = 1000ms});
    ASSERT_FALSE(r.has_value()) << k.host << " " << k.port;
    EXPECT_EQ(r.error().msg, k.message);
  }
}

TEST(SendTCP, PrinterThatDoesNotAnswerFailsAtTheConnectionLimit) {
  test::Deaf deaf;
  if (!deaf.ok()) GTEST_SKIP() << "could not fill a listener's queue on this system";
  auto start = std::chrono::steady_clock::now();
  auto r = sendTCP("127.0.0.1", deaf.port(), "x", {.connectLimit = 300ms});
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().msg, connMsg("127.0.0.1", std::to_string(deaf.port())));
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 3s) << "the limit must hold, not the system's own connect time-out";
}

TEST(SendTCP, WriteDeadlineRunsOnTheGivenClockAndCoversTheWholeWrite) {
  Sink sink({Peer::Stall});
  ASSERT_TRUE(sink.ok());
  // A clock running a hundred times fast: the default 30 s pass in 0.3 s.
  const auto origin = std::chrono::steady_clock::now();
  LinkOptions o;
  o.now = [origin] { return origin + (std::chrono::steady_clock::now() - origin) * 100; };
  o.storeRate = 0;  // 16 MB would otherwise have more than an hour
  auto r = sendTCP("127.0.0.1", sink.port(), noise(16 << 20, 5), o);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().msg, "gửi dữ liệu tới 127.0.0.1:" + std::to_string(sink.port()) +
                               " quá thời hạn 30 giây – máy in không nhận hết dữ liệu");
}

// Whether this system tells when the peer has acknowledged what was written
// (Wine, for one, does not).
bool acksVisible() {
  Sink sink;
  auto addrs = net::resolve("127.0.0.1", sink.port(), true);
  net::Socket s;
  if (addrs.empty() || s.connect(addrs[0]) == net::kPending) s.waitConnected(1000);
  s.shutdownSend();
  return s.allAcked() != -1;
}

// A block that is written but never taken in by the printer is not sent: a
// large one jams the write itself; a small one fits in the local buffers and
// is caught waiting for the acknowledgement.
TEST(SendTCP, BlockThePrinterDoesNotTakeIsAnError) {
  struct Case {
    Peer peer;
    size_t size;
    bool needsAcks;
    std::string message;  // after "gửi dữ liệu tới 127.0.0.1:<port> "
  } cases[] = {
      {Peer::ResetLater, 16 << 20, false, "lỗi – máy in đã ngắt kết nối"},
      {Peer::ResetLater, 32 << 10, true, "lỗi – máy in đã ngắt kết nối"},
      {Peer::Stall, 32 << 10, true, "quá thời hạn 300 ms – máy in không nhận hết dữ liệu"},
  };
  const bool acks = acksVisible();
  for (const auto& k : cases) {
    if (k.needsAcks && !acks) {
      std::printf("skipped (no acknowledgement state on this system): %zu bytes\n", k.size);
      continue;
    }
    Sink sink({k.peer});
    ASSERT_TRUE(sink.ok());
    auto r = sendTCP("127.0.0.1", sink.port(), noise(k.size, 9),
                     {.writeLimit = k.peer == Peer::Stall ? 300ms : 20000ms, .storeRate = 0});
    ASSERT_FALSE(r.has_value()) << k.size;
    EXPECT_EQ(r.error().msg, "gửi dữ liệu tới 127.0.0.1:" + std::to_string(sink.port()) + " " + k.message) << k.size;
  }
}

TEST(SendTCP, ReachesIpv6LiteralsAndResolvedNames) {
  struct Case {
    const char* host;
    bool v6;
  } cases[] = {{"::1", true}, {"localhost", false}};
  for (const auto& k : cases) {
    Sink sink({}, k.v6);
    if (!sink.ok()) {
      ADD_FAILURE() << "no loopback listener for " << k.host;
      continue;
    }
    const Bytes data = noise(5000, 11);
    auto r = sendTCP(k.host, sink.port(), data);
    ASSERT_TRUE(r.has_value()) << k.host << ": " << r.error().msg;
    auto got = sink.stop();
    ASSERT_EQ(got.size(), 1u) << k.host;
    EXPECT_TRUE(got[0] == data) << k.host;
  }
}

// The print-queue link, with the queue itself stood in for.
TEST(Send, PicksTheLinkByConnTypeAndNeedsAPrinterName) {
  struct Case {
    Link connType;
    const char* printer;
    const char* queued;  // printer the block went to, or "" for none
    const char* error;   // "" for success
  } cases[] = {
      {Link::Tcp, "XP-80", "", "chưa nhập địa chỉ IP máy in"},  // TCP even with a printer named
      {Link::Spool, "XP-80", "XP-80", ""},
      {Link::Spool, "Máy in Số 1", "Máy in Số 1", ""},
      {Link::Spool, "", "", "chưa chọn máy in – cắm USB, cài driver rồi bấm \"Làm mới\""},
  };
  for (const auto& k : cases) {
    Config c = tcpTo("", 9100);
    c.ConnType = k.connType;
    c.Printer = k.printer;
    std::string queued;
    LinkOptions o;
    o.spool = [&](const std::string& p, const Bytes& d) -> Status {
      queued = p;
      EXPECT_EQ(d, "abc");
      return {};
    };
    auto r = send(c, "abc", o);
    EXPECT_EQ(queued, k.queued) << k.connType;
    EXPECT_EQ(r.has_value() ? "" : r.error().msg, k.error) << k.connType;
  }
}

TEST(RunSteps, PrintJobFailureStopsTheListAndSkipsItsPause) {
  Config c = defaultConfig();
  c.ConnType = Link::Spool;
  c.Printer = "XP-58";
  std::vector<Bytes> jobs;
  Recorder rec;
  LinkOptions o = rec.options();
  o.spool = [&](const std::string&, const Bytes& d) -> Status {
    jobs.push_back(d);
    if (jobs.size() == 2) return fail("gửi dữ liệu tới máy in lỗi (The printer is out of paper.)");
    return {};
  };
  auto r = runSteps(c, {{"a", 10ms}, {"b", 20ms}, {"c", 30ms}}, o);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().msg, "gửi dữ liệu tới máy in lỗi (The printer is out of paper.)");
  EXPECT_EQ(jobs, (std::vector<Bytes>{"a", "b"}));
  EXPECT_EQ(rec.events, "send 1/3 1; sleep 10; send 2/3 1; ");
}

#ifndef _WIN32
// Print queues are CUPS's here (tests/e2e/run_site.py drives a real
// scheduler). One that cannot be reached, on a loopback port nothing
// listens on (never the machine's own): the queue cannot be opened, the
// scheduler is named, and there is no queue to list.
TEST(RawPrint, UnreachableSpoolerCannotOpenTheQueue) {
  const std::string server = "127.0.0.1:" + std::to_string(test::freePort());
  ASSERT_EQ(setenv("CUPS_SERVER", server.c_str(), 1), 0);
  auto r = rawPrint("XP-80", "abc");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().msg.starts_with("không mở được máy in \"XP-80\" (" + server + ": ")) << r.error().msg;
  EXPECT_TRUE(listPrinters().empty());
  unsetenv("CUPS_SERVER");
}
#endif

}  // namespace
}  // namespace qv
