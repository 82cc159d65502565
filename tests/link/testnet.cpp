// The printer's side of the test connections, on the program's own socket
// layer. The tests keep raw handles (a connection is closed or reset when a
// test says so), and each call here lends its handle to an owner for the
// time of the call.
#include "testnet.h"

#include <vector>

#include "net/socket.h"

namespace qv::test {

namespace {

class Lent {
 public:
  explicit Lent(Sock s) : s_(s) {}
  ~Lent() { s_.release(); }
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;
  net::Socket& operator*() { return s_; }
  net::Socket* operator->() { return &s_; }

 private:
  net::Socket s_;
};

}  // namespace

Sock listenLoopback(bool v6, int backlog, int rcvbuf, int* port) {
  auto l = net::listenOn(v6 ? "::1" : "127.0.0.1", *port, backlog, rcvbuf);
  if (!l) return kNoSock;
  *port = l->port;
  return l->socket.release();
}

bool readable(Sock s, int ms) {
  Lent l(s);
  std::vector<bool> ready;
  return net::waitReadable({&*l}, ready, ms) && ready[0];
}

Sock acceptOne(Sock listener) {
  Lent l(listener);
  return net::accept(*l).release();
}

long recvSome(Sock s, char* buf, std::size_t size) { return Lent(s)->readSome(buf, size); }

void closeSock(Sock s) { net::Socket closing(s); }

void resetSock(Sock s) { net::Socket(s).closeWithReset(); }

Sock connectStart(int port) {
  net::Socket s;
  s.connect(net::loopback(false, port));
  return s.release();
}

bool connected(Sock s, int ms) { return Lent(s)->waitConnected(ms) == net::kReady; }

int freePort() {
  auto l = net::listenOn("127.0.0.1", 0, 1, 0);
  return l ? l->port : 0;
}

}  // namespace qv::test
