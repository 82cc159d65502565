// The TCP link against printers that go wrong in the middle of a block, and
// against addresses from a damaged settings file. Every case must end with
// the link's clear message, in time, and never as a success.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "link/link.h"
#include "settings/config.h"
#include "testnet.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// A printer that accepts one connection, takes in `take` bytes of the block
// and then either stalls (keeps the connection open, reads no more) or
// resets the connection.
class PartialPeer {
 public:
  PartialPeer(size_t take, bool reset) : take_(take), reset_(reset) {
    listener_ = test::listenLoopback(false, 4, 4096, &port_);
    if (listener_ != test::kNoSock) thread_ = std::thread([this] { serve(); });
  }
  ~PartialPeer() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    if (conn_ != test::kNoSock) test::closeSock(conn_);
    test::closeSock(listener_);
  }
  PartialPeer(const PartialPeer&) = delete;
  PartialPeer& operator=(const PartialPeer&) = delete;

  bool ok() const { return listener_ != test::kNoSock; }
  int port() const { return port_; }
  size_t taken() const { return taken_; }

 private:
  void serve() {
    while (!done_ && !test::readable(listener_, 20)) {
    }
    if (done_) return;
    conn_ = test::acceptOne(listener_);
    if (conn_ == test::kNoSock) return;
    char buf[4096];
    while (!done_ && taken_ < take_) {
      if (!test::readable(conn_, 20)) continue;
      const long n = test::recvSome(conn_, buf, std::min(sizeof buf, take_ - taken_));
      if (n <= 0) return;
      taken_ += static_cast<size_t>(n);
    }
    if (reset_) {
      test::resetSock(conn_);
      conn_ = test::kNoSock;
    }
  }

  size_t take_;
  bool reset_;
  test::Sock listener_ = test::kNoSock;
  test::Sock conn_ = test::kNoSock;
  int port_ = 0;
  std::atomic<size_t> taken_{0};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A block far larger than what the two sides' buffers hold, so that the
// printer's behaviour after its first bytes decides the outcome.
const Bytes kBlock(16 << 20, '\x55');

TEST(LinkFaults, PrinterThatStopsReadingAfterAFewBytesEndsAtTheWriteDeadline) {
  PartialPeer peer(12, false);
  ASSERT_TRUE(peer.ok());
  const auto start = std::chrono::steady_clock::now();
  const Status r = sendTCP("127.0.0.1", peer.port(), kBlock, {.writeLimit = 400ms, .storeRate = 0});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().msg, "gửi dữ liệu tới 127.0.0.1:" + std::to_string(peer.port()) +
                               " quá thời hạn 400 ms – máy in không nhận hết dữ liệu");
  EXPECT_EQ(peer.taken(), 12u);
  EXPECT_GE(took, 350ms);
  EXPECT_LT(took, 5s);
}

TEST(LinkFaults, ConnectionResetInTheMiddleOfTheBlockIsAnError) {
  PartialPeer peer(100 << 10, true);
  ASSERT_TRUE(peer.ok());
  const Status r = sendTCP("127.0.0.1", peer.port(), kBlock, {.writeLimit = 20000ms});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().msg,
            "gửi dữ liệu tới 127.0.0.1:" + std::to_string(peer.port()) + " lỗi – máy in đã ngắt kết nối");
  EXPECT_EQ(peer.taken(), size_t{100} << 10) << "the reset must come in the middle of the block";
}

// A printer whose buffer is small takes a block in only as fast as it
// stores it, 4 000 bytes a second: the write limit grows with the block at
// that rate, and still ends a printer that stops reading. The link's clock
// is the printer's storing time (the bytes it has read at 4 000 a second)
// plus the real time sped up, so the outcome does not depend on how fast
// this machine happens to be.
TEST(LinkFaults, WriteLimitGrowsWithTheBlockAtThePrintersStoringRate) {
  constexpr size_t kBlock8 = size_t{8} << 20;
  struct Case {
    const char* name;
    size_t block;
    size_t take;       // the bytes the printer reads before it stalls
    size_t storeRate;  // 0: the fixed write limit alone
    int speedUp;       // of the real time on the link's clock
    const char* timedOut;  // the limit in the error, or nullptr for success
  } cases[] = {
      // 8 MiB, more than the two sides' buffers hold, are 2 098 s of
      // storing: under 30 + 2 098 s, over 30 s.
      {"slow_printer", kBlock8, kBlock8, kStoreBytesPerSecond, 20, nullptr},
      {"slow_printer_fixed_limit", kBlock8, kBlock8, 0, 20, "30 giây"},
      {"printer_stops_reading", kBlock8, 12, kStoreBytesPerSecond, 1000, "2128 giây"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PartialPeer peer(k.take, false);
    ASSERT_TRUE(peer.ok());
    const auto origin = std::chrono::steady_clock::now();
    LinkOptions o;
    o.storeRate = k.storeRate;
    o.connectLimit = std::chrono::hours(1);  // on the sped-up clock
    o.now = [&peer, origin, k] {
      const auto storing = std::chrono::duration<double>(static_cast<double>(peer.taken()) / kStoreBytesPerSecond);
      return origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(storing) +
             (std::chrono::steady_clock::now() - origin) * k.speedUp;
    };
    const Status r = sendTCP("127.0.0.1", peer.port(), Bytes(k.block, '\x55'), o);
    if (!k.timedOut) {
      EXPECT_TRUE(r.has_value()) << r.error().msg;
      // Where acknowledgements cannot be seen (Wine), the last bytes may
      // still be on their way.
      for (int i = 0; i < 1000 && peer.taken() < k.block; ++i) std::this_thread::sleep_for(10ms);
      EXPECT_EQ(peer.taken(), k.block);
      continue;
    }
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().msg, "gửi dữ liệu tới 127.0.0.1:" + std::to_string(peer.port()) + " quá thời hạn " +
                                 k.timedOut + " – máy in không nhận hết dữ liệu");
  }
}

// Ports a settings file may hold: loading keeps them (only 0 becomes 9100),
// and the job then fails with the connection message before anything is
// sent, naming the port as it stands in the file.
TEST(LinkFaults, PortOutOfRangeFromTheSettingsFileGivesTheConnectionMessage) {
  const struct {
    const char* json;
    const char* shown;
  } cases[] = {
      {"-1", "-1"},
      {"65536", "65536"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775807", "9223372036854775807"},
  };
  for (const auto& k : cases) {
    const Config c =
        configFromText(std::string(R"({"connType": "tcp", "host": "127.0.0.1", "port": )") + k.json + "}", true);
    ASSERT_EQ(std::to_string(c.Port), k.shown);
    int sleeps = 0;
    LinkOptions o;
    o.connectLimit = 1000ms;
    o.sleep = [&](std::chrono::milliseconds) { ++sleeps; };
    const Status r = runSteps(c, Steps{step{"x", 500ms}}, o);
    ASSERT_FALSE(r.has_value()) << k.json;
    EXPECT_EQ(r.error().msg, std::string("không kết nối được 127.0.0.1:") + k.shown + " – kiểm tra IP / cáp mạng");
    EXPECT_EQ(sleeps, 0) << "the failed step's pause is skipped";
  }
}

}  // namespace
}  // namespace qv
