/*
 * Tests the program's socket layer over loopback: strict numeric address parsing, listen errors
 * that name the address, byte transfer and end of stream, resets, waiting on several sockets,
 * write deadlines, refused connects and moving a Socket. Pair builds one connection through the
 * layer on both sides, with an empty Pair when any step fails. readable waits up to 5 s for one
 * socket before a read.
 */
#include "net/socket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::net {
namespace {

TEST(Net, NumericAddressesAreStrictAndLoopbackIsThisMachineOnly) {
  struct Case {
    std::string host;
    bool numeric;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true, true},   {"127.255.0.9", true, true}, {"10.0.0.5", true, false},
      {"::1", true, true},         {"::", true, false},         {"fe80::1", true, false},
      {"127.1", false, false},     {"localhost", false, false}, {"[::1]", false, false},
      {"1.2.3.4.5", false, false}, {"", false, false},          {"127.0.0.1 ", false, false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(numericAddr(k.host, 9100).has_value(), k.numeric) << k.host;
    EXPECT_EQ(isLoopback(k.host), k.loopback) << k.host;
  }
}

TEST(Net, ListeningFailuresNameTheAddress) {
  auto first = listenOn("127.0.0.1", 0, 4, 0);
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_GT(first->port, 0);

  auto name = listenOn("localhost", 0, 4, 0);
  ASSERT_FALSE(name.has_value());
  EXPECT_EQ(name.error(), "not a numeric IP address: localhost");

  const std::string where = "127.0.0.1:" + std::to_string(first->port);
  auto taken = listenOn("127.0.0.1", first->port, 4, 0);
  ASSERT_FALSE(taken.has_value()) << "a second listener took " << where;
  // rfind with position 0 tests whether the message starts with the text.
  EXPECT_EQ(taken.error().rfind("cannot listen on " + where + ": ", 0), 0u) << taken.error();
}

// Waits until s has something to read (or has failed); false after 5 s.
bool readable(const Socket& s) {
  std::vector<bool> ready;
  return waitReadable({&s}, ready, 5000) && ready[0];
}

// A connection made through the layer on both sides.
struct Pair {
  Listener listener;
  Socket client, server;
  std::string peer;
};

Pair connected(bool v6) {
  Pair p;
  auto l = listenOn(v6 ? "::1" : "127.0.0.1", 0, 4, 0);
  if (!l) return p;
  p.listener = std::move(*l);
  p.client = connectWithin(loopback(v6, p.listener.port), 5000);
  // accept is tried only after the listener is readable, so server stays invalid if the connection
  // never arrives.
  if (p.client.valid() && readable(p.listener.socket)) p.server = accept(p.listener.socket, &p.peer);
  return p;
}

TEST(Net, ConnectionCarriesBytesBothWaysAndEndsWithZero) {
  for (bool v6 : {false, true}) {
    Pair p = connected(v6);
    if (v6 && !p.server.valid()) continue;  // no IPv6 on this machine
    ASSERT_TRUE(p.server.valid()) << "v6 " << v6;
    EXPECT_EQ(p.peer.rfind(v6 ? "[::1]:" : "127.0.0.1:", 0), 0u) << p.peer;

    char buf[64];
    // Nothing has been sent yet, so the non-blocking read returns kWouldBlock instead of waiting.
    EXPECT_EQ(p.server.readSome(buf, sizeof buf), kWouldBlock);
    // Nine bytes: the 7 of "FEED 3\n", then a zero and 0xff, so the length must be given
    // explicitly.
    const std::string bytes("FEED 3\n\0\xff", 9);
    ASSERT_TRUE(p.client.writeAll(bytes, 5000));
    ASSERT_TRUE(readable(p.server));
    EXPECT_EQ(p.server.available(), bytes.size());
    ASSERT_EQ(p.server.readSome(buf, sizeof buf), static_cast<long>(bytes.size()));
    EXPECT_EQ(std::string(buf, bytes.size()), bytes);

    ASSERT_TRUE(p.server.writeAll("OK\n", 5000));
    ASSERT_TRUE(readable(p.client));
    ASSERT_EQ(p.client.readSome(buf, sizeof buf), 3);

    // Replacing the client with an empty Socket closes it, and the server then reads 0 for the end
    // of the stream.
    p.client = Socket();
    ASSERT_TRUE(readable(p.server));
    EXPECT_EQ(p.server.readSome(buf, sizeof buf), 0) << "the end of the stream";
  }
}

TEST(Net, ResetIsABrokenConnectionNotTheEnd) {
  Pair p = connected(false);
  ASSERT_TRUE(p.server.valid());
  p.server.closeWithReset();
  EXPECT_FALSE(p.server.valid());
  ASSERT_TRUE(readable(p.client));
  char buf[16];
  const long n = p.client.readSome(buf, sizeof buf);
  // A reset must show as kFailed; some systems end the stream normally instead, and the test is
  // skipped there.
  if (n == 0) GTEST_SKIP() << "this system ends the connection instead of resetting it (Wine does)";
  EXPECT_EQ(n, kFailed);
}

TEST(Net, WaitMarksOnlyTheSocketsWithSomethingToRead) {
  Pair a = connected(false), b = connected(false);
  ASSERT_TRUE(a.server.valid() && b.server.valid());
  ASSERT_TRUE(b.client.writeAll("x", 5000));
  ASSERT_TRUE(readable(b.server));
  std::vector<bool> ready;
  // A timeout of 0 only checks the current state; a's listener has no pending connection, because
  // its only one was already accepted.
  ASSERT_TRUE(waitReadable({&a.server, &b.server, &a.listener.socket}, ready, 0));
  EXPECT_EQ(ready, (std::vector<bool>{false, true, false}));
}

TEST(Net, WritesToAPeerThatDoesNotReadEndAtTheDeadline) {
  // A 4096-byte receive buffer, and the connection is never accepted or read.
  auto l = listenOn("127.0.0.1", 0, 4, 4096);
  ASSERT_TRUE(l.has_value());
  Socket client = connectWithin(loopback(false, l->port), 5000);
  ASSERT_TRUE(client.valid());
  // 16 << 20 is 16777216 bytes, more than the small buffers can hold, so writeAll gives up at the
  // 200 ms deadline.
  EXPECT_FALSE(client.writeAll(std::string(16 << 20, 'x'), 200));
}

TEST(Net, ConnectingWhereNothingListensGivesNoSocket) {
  int port = 0;
  {
    auto l = listenOn("127.0.0.1", 0, 1, 0);
    ASSERT_TRUE(l.has_value());
    port = l->port;
  }
  EXPECT_FALSE(connectWithin(loopback(false, port), 2000).valid());
}

TEST(Net, MovingASocketHandsTheConnectionOver) {
  Pair p = connected(false);
  ASSERT_TRUE(p.server.valid());
  // The moved-from Socket becomes invalid, and the moved-to one keeps reading the same connection.
  Socket moved = std::move(p.server);
  EXPECT_FALSE(p.server.valid());
  ASSERT_TRUE(p.client.writeAll("y", 5000));
  ASSERT_TRUE(readable(moved));
  char c = 0;
  EXPECT_EQ(moved.readSome(&c, 1), 1);
  EXPECT_EQ(c, 'y');
}

}  // namespace
}  // namespace qv::net
