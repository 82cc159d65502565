#pragma once
// The few socket operations the TCP link needs, one implementation per
// platform (net_posix.cpp: BSD sockets; net_win.cpp: Winsock). Every socket is
// non-blocking; waiting is done by the caller against its own deadlines.
//
// Error codes are the platform's (errno or WSA codes), always positive; the
// two negative values below are this layer's own.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::net {

inline constexpr int kReady = 0;     // the awaited condition holds
inline constexpr int kNotYet = -1;   // waited without result (time up, or interrupted)
inline constexpr int kPending = -2;  // a connection attempt is under way

// How a failed write is explained to the operator.
enum class Cause { Reset, Unreachable, Other };
Cause causeOf(int code);

// One resolved address: the raw socket address and its family.
struct Addr {
  int family = 0;
  std::string sockaddr;
};

// Starts the socket library once per process (thread-safe).
void startup();

// Addresses of host:port for a TCP stream, in the order the resolver gives
// them; empty when the host does not resolve. With numericOnly, host names
// are refused without asking the resolver (this never blocks).
std::vector<Addr> resolve(const std::string& host, int port, bool numericOnly);

// An owned socket; closed when destroyed.
class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Opens a non-blocking stream socket for a.family and starts connecting:
  // kReady when already connected, kPending while it goes on, or an error.
  int connect(const Addr& a);
  // Up to ms milliseconds for the connection: kReady, kNotYet or an error.
  int waitConnected(int ms);
  // Up to ms milliseconds for room to write: kReady, kNotYet or an error.
  int waitWritable(int ms);
  // Writes what fits now: bytes written (0 when nothing fits) or -code.
  std::int64_t sendSome(const char* data, std::size_t size);
  // Shuts down the sending side (the peer sees the end of the data).
  int shutdownSend();
  // Reads and drops whatever the peer sent: kReady, or the error the
  // connection carries (a reset peer shows here).
  int drain();
  // 1 when the peer has acknowledged everything written including the end
  // (after shutdownSend), 0 when not yet, -1 when the system cannot tell.
  int allAcked();

 private:
  std::intptr_t h_ = -1;
  void close();
};

}  // namespace qv::net
