// The printers a send reaches: addresses typed after --host, how --host and
// --config options group, and the bounded parallel run.
#include "cli/printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/parallel.h"

namespace qv::cli {
namespace {

// One typed address and the parse it should give, or nullopt when it must be refused.
struct HostCase {
  const char* text;
  std::optional<HostPort> want;
};

class HostPortTest : public ::testing::TestWithParam<HostCase> {};

// host and port are compared only after both sides agree that parsing succeeded; a mismatch stops
// the case at the ASSERT.
TEST_P(HostPortTest, Parses) {
  const HostCase& c = GetParam();
  const auto got = parseHostPort(c.text);
  ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
  if (got) {
    EXPECT_EQ(got->host, c.want->host) << c.text;
    EXPECT_EQ(got->port, c.want->port) << c.text;
  }
}

// Accepted: a bare host, host:port with port 1 to 65535, and bracketed IPv6 with an optional port.
// Refused: an empty host; an empty, zero, out-of-range, signed, non-digit or overflowing port;
// unbalanced brackets; and text after "]" that does not start with a colon.
INSTANTIATE_TEST_SUITE_P(
    Addresses, HostPortTest,
    ::testing::Values(HostCase{"192.168.1.21", HostPort{"192.168.1.21", std::nullopt}},
                      HostCase{"192.168.1.21:9100", HostPort{"192.168.1.21", 9100}},
                      HostCase{"printer-3.local:1", HostPort{"printer-3.local", 1}},
                      HostCase{"10.0.0.5:65535", HostPort{"10.0.0.5", 65535}},
                      // Two colons or more without brackets: an IPv6 literal, no port.
                      HostCase{"fe80::1", HostPort{"fe80::1", std::nullopt}},
                      HostCase{"fe80::1%eth0", HostPort{"fe80::1%eth0", std::nullopt}},
                      HostCase{"[fe80::1]", HostPort{"fe80::1", std::nullopt}},
                      HostCase{"[::1]:9100", HostPort{"::1", 9100}},
                      HostCase{"", std::nullopt}, HostCase{":9100", std::nullopt},
                      HostCase{"10.0.0.5:", std::nullopt}, HostCase{"10.0.0.5:0", std::nullopt},
                      HostCase{"10.0.0.5:65536", std::nullopt}, HostCase{"10.0.0.5:-1", std::nullopt},
                      HostCase{"10.0.0.5:+9100", std::nullopt}, HostCase{"10.0.0.5:91x", std::nullopt},
                      HostCase{"10.0.0.5:99999999999999999999", std::nullopt}, HostCase{"[::1", std::nullopt},
                      HostCase{"[]:9100", std::nullopt}, HostCase{"[::1]9100", std::nullopt},
                      HostCase{"[::1]:", std::nullopt}, HostCase{"a]b", std::nullopt}));

using Options = std::vector<std::pair<std::string, std::string>>;

TEST(GroupPrinters, EachHostBelongsToTheFileBeforeIt) {
  const auto groups = groupPrinters(Options{{"config", "a.json"},
                                            {"host", "10.0.0.1"},
                                            {"host", "10.0.0.2:9101"},
                                            {"config", "b.json"},
                                            {"config", "c.json"},
                                            {"host", "10.0.0.3"}});
  ASSERT_TRUE(groups.has_value());
  const std::vector<SettingsGroup> want{
      {"a.json", {{"10.0.0.1", std::nullopt}, {"10.0.0.2", 9101}}},
      {"b.json", {}},
      {"c.json", {{"10.0.0.3", std::nullopt}}},
  };
  EXPECT_EQ(*groups, want);
  // A group without hosts still counts as one printer, so the count is 2 + 1 + 1.
  EXPECT_EQ(printerCount(*groups), 4u);  // b.json on its own link
}

// Hosts given before any config join the first file, so both addresses go to a.json and there is
// only one group.
TEST(GroupPrinters, HostsBeforeTheFirstFileBelongToIt) {
  const auto groups = groupPrinters(Options{{"host", "10.0.0.1"}, {"config", "a.json"}, {"host", "10.0.0.2"}});
  ASSERT_TRUE(groups.has_value());
  ASSERT_EQ(groups->size(), 1u);
  EXPECT_EQ((*groups)[0].hosts, (std::vector<HostPort>{{"10.0.0.1", std::nullopt}, {"10.0.0.2", std::nullopt}}));
}

TEST(GroupPrinters, AFileNamedTwiceIsOneGroup) {
  const auto groups = groupPrinters(
      Options{{"config", "a.json"}, {"host", "10.0.0.1"}, {"config", "b.json"}, {"config", "a.json"}, {"host", "10.0.0.2"}});
  ASSERT_TRUE(groups.has_value());
  ASSERT_EQ(groups->size(), 2u);
  EXPECT_EQ((*groups)[0].file, "a.json");
  EXPECT_EQ((*groups)[0].hosts.size(), 2u);
  EXPECT_TRUE((*groups)[1].hosts.empty());
}

TEST(GroupPrinters, Refusals) {
  // No options gives an empty list, not an error; hosts with no config anywhere are an error; a
  // bad port's error message includes the address as typed.
  EXPECT_TRUE(groupPrinters(Options{})->empty());
  EXPECT_FALSE(groupPrinters(Options{{"host", "10.0.0.1"}}).has_value());  // no settings file at all
  const auto bad = groupPrinters(Options{{"config", "a.json"}, {"host", "10.0.0.1:70000"}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().msg.find("10.0.0.1:70000"), std::string::npos) << bad.error().msg;
}

// Limit 0 is expected to act as 1, as the bound on the check below shows; every item must run
// exactly once under each limit.
TEST(ForEachParallel, EveryItemOnceAndNeverMoreThanTheLimitAtATime) {
  for (std::size_t limit : {0u, 1u, 3u, 64u}) {
    constexpr std::size_t kItems = 12;
    std::vector<int> calls(kItems, 0);
    std::mutex m;
    std::condition_variable cv;
    int running = 0, most = 0;
    bool overlapped = false;
    // All bookkeeping is done under one mutex; running counts the items inside the callback, and
    // wait_for releases the mutex so that another item can enter.
    forEachParallel(kItems, limit, [&](std::size_t i) {
      std::unique_lock lock(m);
      most = std::max(most, ++running);
      overlapped = overlapped || running > 1;
      cv.notify_all();
      // With room for two, the first two items wait for each other: they
      // can only both finish by running at the same time.
      if (limit >= 2 && i < 2) cv.wait_for(lock, std::chrono::seconds(10), [&] { return overlapped; });
      ++calls[i];
      --running;
    });
    // A count of kItems entries equal to 1 means that no item was skipped or run twice.
    EXPECT_EQ(std::ranges::count(calls, 1), static_cast<long>(kItems)) << "limit " << limit;
    EXPECT_LE(most, static_cast<int>(std::max<std::size_t>(limit, 1))) << "limit " << limit;
    // With limit 0 or 1 no two items may overlap; with 2 or more, the first two must overlap,
    // since each waits for the other, and the 10-second wait bounds a hang if they never do.
    EXPECT_EQ(overlapped, limit >= 2) << "limit " << limit;
  }
}

// Zero items return zero workers and never call the function, even with room for eight.
TEST(ForEachParallel, NothingToDo) {
  bool called = false;
  EXPECT_EQ(forEachParallel(0, 8, [&](std::size_t) { called = true; }), 0u);
  EXPECT_FALSE(called);
}

// The system starts only so many threads (a limit on processes, or on
// memory for their stacks): the work is done all the same, by the threads
// that started, or by the calling thread when none did.
TEST(ForEachParallel, ThreadsThatCannotStartAreDoneWithout) {
  // started is how many thread starts succeed before the injected start throws
  // resource_unavailable_try_again.
  for (std::size_t started : {0u, 1u, 3u}) {
    constexpr std::size_t kItems = 10, kLimit = 6;
    std::size_t tries = 0;
    // The ThreadStart passed to forEachParallel replaces how workers are made; tries counts every
    // attempt, including the one that fails.
    const ThreadStart start = [&](std::function<void()> f) {
      if (tries++ >= started) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::jthread(std::move(f));
    };
    std::vector<int> calls(kItems, 0);
    std::set<std::thread::id> ran;
    std::mutex m;
    const std::size_t workers = forEachParallel(kItems, kLimit, [&](std::size_t i) {
      std::lock_guard lock(m);
      ++calls[i];
      ran.insert(std::this_thread::get_id());
    }, start);
    EXPECT_EQ(std::ranges::count(calls, 1), static_cast<long>(kItems)) << started << " started";
    // Workers are the threads that started, or the calling thread counted as one when none did: 0
    // started gives 1, 3 gives 3.
    EXPECT_EQ(workers, std::max<std::size_t>(started, 1));
    // A started thread may find every item already taken, so fewer threads than workers can appear
    // in ran.
    EXPECT_LE(ran.size(), workers);
    EXPECT_EQ(tries, started + 1) << "no further start is tried after one failed";
    EXPECT_EQ(ran.count(std::this_thread::get_id()), started == 0 ? 1u : 0u)
        << "the calling thread works only when no thread started";
  }
}

}  // namespace
}  // namespace qv::cli
