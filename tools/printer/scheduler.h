#pragma once
// The print port's scheduler: takes in print connections, up to
// kMaxConnections at a time; gives each a turn at the printer in pieces,
// paced by --read-rate and by the slips it cuts; ends those idle or too
// slow; and, with every slot taken and a client waiting, ends the slowest
// to make room for it. The time the printer keeps a connection waiting for
// its own reasons (its pace, its slips being written, the control
// commands) counts as neither idle nor slow. A slip a connection cuts goes
// to the spool (Saver::post), and the connection reads nothing more until
// it is written; the limits are in serve_limits.h.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "net/socket.h"
#include "printer.h"
#include "saving.h"
#include "serve_limits.h"

namespace qv::printer {

// A print connection being served (scheduler.cpp).
struct Connection;

class Scheduler {
 public:
  // readRate: bytes a second read from each connection, 0 for as they come;
  // autoFeed: FEED presses after each programme a connection stores.
  Scheduler(Printer& p, Saver& saver, net::Listener& print, int readRate, int autoFeed);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  // Adds the sockets to wait on for the next turns to socks (the print
  // listener while a client can be taken in, the connections that may
  // read) and gives the longest wait in milliseconds it allows (at most
  // kTickMs; 0 when bytes kept after a cut wait to be read).
  int watch(std::vector<const net::Socket*>& socks, Clock::time_point now);
  // Gives a turn to each connection watch added that ready marks, or that
  // has bytes kept after a cut; then takes in the clients waiting. ready
  // holds the marks of every socket in the order watch added them.
  void serve(const std::vector<bool>& ready);

  // The printer spent took on its own affairs (control commands): no
  // connection is counted idle or slow for it.
  void ownTime(Clock::duration took);
  // Ends the connections idle for kIdleLimit or slower than kMinRate, and
  // forgets those ended whose slips are written.
  void reap(Clock::time_point now);
  // Reads, regardless of the pace, what had arrived on every connection
  // when it was called, accepting the clients already waiting first, and
  // has the slips it cut written, so that FEED acts on everything sent
  // before it was pressed and SYNC's OK means the slips are on the disk.
  // False when that was not done within limit.
  bool settle(Clock::duration limit);

  // A slip the printer cut: posted for the connection being read, else
  // (FEED, --auto-feed, the tear-off) written at once.
  Status keep(Slip&& s);
  // Logs the slips the spool wrote and lets their connections read on.
  void collectWritten();
  // Ends every connection, saying why.
  void endAll(const std::string& why);

 private:
  std::size_t live() const;
  int holdWait(Connection& c, Clock::time_point now);
  int paceWait(Connection& c, Clock::time_point now) const;
  void acceptPrint();
  bool clientWaiting();
  Connection* evictable(Clock::time_point now);
  void pump(Connection& c, Clock::time_point until, std::size_t maxBytes, bool paced);
  void end(Connection& c, const std::string& why);

  Printer& p_;
  Saver& saver_;
  net::Listener& print_;
  const int readRate_;
  const int autoFeed_;
  std::vector<std::unique_ptr<Connection>> conns_;
  // What the last watch added: where its sockets start in the wait's list,
  // whether the listener is among them, and the connections after it.
  std::size_t first_ = 0;
  bool listening_ = false;
  std::vector<Connection*> watched_;
  std::vector<char> buf_ = std::vector<char>(kPiece);
  Connection* pumping_ = nullptr;  // the connection whose bytes are being read
  int nextId_ = 1;
};

}  // namespace qv::printer
