#pragma once
// Loopback sockets for the link tests: the printer's side of a connection,
// on the program's socket layer. The sockets are non-blocking: accept or
// read once readable() says so.
#include <cstddef>
#include <cstdint>

namespace qv::test {

using Sock = std::intptr_t;
inline constexpr Sock kNoSock = -1;

// A listener on 127.0.0.1 (or ::1) with the given accept backlog; a small
// receive buffer (rcvbuf > 0) is inherited by the accepted connections.
// *port is the port to listen on (0: a free one) and receives the port.
// kNoSock when it cannot be made (e.g. no IPv6 on the machine).
Sock listenLoopback(bool v6, int backlog, int rcvbuf, int* port);
// True when s has something to accept or read within ms.
bool readable(Sock s, int ms);
Sock acceptOne(Sock listener);
// Bytes read (> 0), 0 at the end of the data, < 0 on an error.
long recvSome(Sock s, char* buf, std::size_t size);
void closeSock(Sock s);
// Closes so that the peer receives a reset.
void resetSock(Sock s);
// Starts connecting to 127.0.0.1:port without waiting; connected() waits.
Sock connectStart(int port);
bool connected(Sock s, int ms);
// A loopback port that nothing listens on (bound, then released).
int freePort();

}  // namespace qv::test
