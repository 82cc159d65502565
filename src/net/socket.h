#pragma once
// The TCP sockets of the link, the virtual printer and the tests' printer
// stand-ins: one portable surface, one implementation per system
// (socket_posix.cpp: BSD sockets; socket_win.cpp: Winsock). Sockets made
// here are non-blocking and not inherited by child processes; waiting is
// done by the caller against its own deadlines, with the waits below.
//
// Error codes are the system's (errno or WSA codes), always positive; the
// negative values below are this layer's own.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::net {

inline constexpr int kReady = 0;     // the awaited condition holds
inline constexpr int kNotYet = -1;   // waited without result (time up, or interrupted)
inline constexpr int kPending = -2;  // a connection attempt is under way

// What Socket::readSome returns besides a count of bytes.
inline constexpr long kWouldBlock = -1;  // nothing has arrived yet
inline constexpr long kFailed = -2;      // the connection is broken

// How a failed write is explained to the operator.
enum class Cause { Reset, Unreachable, Other };
Cause causeOf(int code);

// One resolved address: the raw socket address and its family.
struct Addr {
  int family = 0;
  std::string sockaddr;
};

// Starts the socket library once per process (thread-safe). Every function
// here that makes a socket or resolves calls it; calling it first keeps the
// start-up out of the first timed wait.
void startup();

// Addresses of host:port for a TCP stream, in the order the resolver gives
// them; empty when the host does not resolve. With numericOnly, host names
// are refused without asking the resolver (this never blocks).
std::vector<Addr> resolve(const std::string& host, int port, bool numericOnly);

// host as a strict numeric address (dotted IPv4 of four parts, or an IPv6
// literal without brackets) with port; nothing for anything else.
std::optional<Addr> numericAddr(const std::string& host, int port);

// 127.0.0.1 (or ::1) at port.
Addr loopback(bool v6, int port);

// True for addresses of this machine only: 127.0.0.0/8 and ::1.
bool isLoopback(const std::string& host);

// An address as messages and logs show it: "host:port", or "[host]:port"
// whenever the host holds a colon (as an IPv6 literal does).
std::string addressText(std::string_view host, std::int64_t port);

// A resolved address in the same form, the host in its standard numeric
// spelling ("127.0.0.1:9100", "[::1]:9100"), an IPv6 scope as "%N" after
// the host: two addresses are the same exactly when their texts are.
std::string addressText(const Addr& a);

// An owned socket, closed when destroyed; empty (not valid) by default and
// after a move.
class Socket {
 public:
  Socket() = default;
  // Takes over a handle of this layer (one given by release()).
  explicit Socket(std::intptr_t h) : h_(h) {}
  ~Socket();
  Socket(Socket&& o) noexcept : h_(o.release()) {}
  Socket& operator=(Socket&& o) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool valid() const { return h_ != -1; }
  // The system's handle, for this layer's own calls; -1 when empty.
  std::intptr_t get() const { return h_; }
  // Gives the handle up without closing it; -1 when empty.
  std::intptr_t release();

  // Opens a stream socket for a.family (closing what this held) and starts
  // connecting: kReady when already connected, kPending while it goes on,
  // or an error.
  int connect(const Addr& a);
  // Up to ms milliseconds for the connection: kReady, kNotYet or an error.
  int waitConnected(int ms);
  // Up to ms milliseconds for room to write: kReady, kNotYet or an error.
  int waitWritable(int ms);
  // Writes what fits now: bytes written (0 when nothing fits) or -code. A
  // reset peer gives an error, never a signal that ends the process.
  std::int64_t sendSome(const char* data, std::size_t size);
  // Writes everything, waiting up to ms milliseconds in all. False on a
  // failure or when the time is up.
  bool writeAll(std::string_view data, int ms);
  // Reads what has arrived: the bytes read (> 0), 0 at the end of the
  // stream, kWouldBlock when nothing is there yet, kFailed on a broken
  // connection.
  long readSome(char* buf, std::size_t size);
  // The bytes that have arrived and wait to be read (0 when unknown).
  std::size_t available() const;
  // Shuts down the sending side (the peer sees the end of the data).
  int shutdownSend();
  // Reads and drops whatever the peer sent: kReady, or the error the
  // connection carries (a reset peer shows here).
  int drain();
  // 1 when the peer has acknowledged everything written including the end
  // (after shutdownSend), 0 when not yet, -1 when the system cannot tell.
  int allAcked();
  // Closes so that the peer receives a reset rather than the end of the data.
  void closeWithReset();

 private:
  std::intptr_t h_ = -1;
  void close();
};

// Connects to a within ms milliseconds; an empty socket when that fails.
Socket connectWithin(const Addr& a, int ms);

// A listening socket and the port it is bound to.
struct Listener {
  Socket socket;
  int port = 0;
};

// Listens on a numeric address (see numericAddr) and port (0: any free
// port), with room for backlog connections that the system completes before
// they are accepted. receiveBuffer > 0 sets the receive buffer of the
// connections it accepts (the system may round it), so that a peer that
// reads slowly is seen as slow by its client at once. Another program
// cannot take the port over while it listens. The error text is English and
// names the address.
std::expected<Listener, std::string> listenOn(const std::string& host, int port, int backlog, int receiveBuffer);

// A connection waiting on the listener, with the peer as "address:port"
// ("[address]:port" for IPv6) when peer is given; empty when none waits.
Socket accept(const Socket& listener, std::string* peer = nullptr);

// Waits up to ms milliseconds until one of the sockets can be read, accepted
// from or has failed, and marks those in ready; false when interrupted or
// failed.
bool waitReadable(const std::vector<const Socket*>& socks, std::vector<bool>& ready, int ms);

}  // namespace qv::net
