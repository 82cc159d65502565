#pragma once
// The few socket operations the virtual printer needs, one implementation
// per platform (sock_posix.cpp: BSD sockets; sock_win.cpp: Winsock). All
// sockets the printer serves are non-blocking; waiting is done in wait().
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::printer::sock {

// Starts the socket library once per process.
void startup();

// An owned socket, closed when destroyed.
class Handle {
 public:
  Handle() = default;
  explicit Handle(std::intptr_t h) : h_(h) {}
  ~Handle();
  Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = -1; }
  Handle& operator=(Handle&& o) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != -1; }
  std::intptr_t get() const { return h_; }

 private:
  std::intptr_t h_ = -1;
};

// Connections the system completes and holds for accepting: more than the
// printer serves at a time plus a flood of them, so that a client that
// arrives while every slot is taken still connects and waits its turn.
inline constexpr int kBacklog = 128;

// A listening TCP socket on a numeric address (IPv4 or IPv6 literal) and
// port (0: any free port). port is set to the port bound. receiveBuffer > 0
// sets the receive buffer of the connections it accepts (the system may
// round it), so that a printer that reads slowly is seen as slow by its
// client at once. The error text is English and names the address.
struct Listening {
  Handle h;
  int port = 0;
};
std::optional<Listening> listenOn(const std::string& host, int port, int receiveBuffer, std::string& error);

// A connection waiting on the listener, non-blocking, with the peer as
// "address:port"; an invalid handle when none waits.
Handle acceptOne(const Handle& listener, std::string& peer);

// Reads what has arrived: the bytes read (> 0), 0 at the end of the stream,
// kWouldBlock when nothing is there yet, kFailed on a broken connection.
inline constexpr long kWouldBlock = -1;
inline constexpr long kFailed = -2;
long readSome(const Handle& h, char* buf, std::size_t size);

// The bytes that have arrived and wait to be read (0 when unknown).
std::size_t available(const Handle& h);

// Writes everything, waiting up to ms milliseconds in all. False on failure.
bool writeAll(const Handle& h, std::string_view data, int ms);

// Waits up to ms milliseconds until one of the sockets can be read (or
// accepted from) and marks those; false when interrupted or failed.
bool wait(const std::vector<const Handle*>& socks, std::vector<bool>& ready, int ms);

// A blocking-free connection to a loopback port, within ms milliseconds.
Handle connectLoopback(int port, int ms);

// True for addresses of this machine only: 127.0.0.0/8 and ::1.
bool isLoopback(const std::string& host);

// Installs handlers for the stop requests of the platform (Ctrl+C, SIGTERM),
// which set the flag.
void onStop(std::atomic<bool>* flag);

}  // namespace qv::printer::sock
