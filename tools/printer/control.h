#pragma once
// The control port, its client, and the port file that tells a client where
// a printer listens.
//
// The control port listens on 127.0.0.1 only and takes one line per
// connection, answered at once whatever the print port is doing:
//   "FEED n"  (n 1..kMaxFeedCount, default 1) presses FEED n times and
//             answers "OK n" and the pictures written, then one line for
//             each kind of press that printed no ticket, saying why; when
//             a slip cannot be written it stops pressing and answers
//             "ERR ..." (that ticket's number is not used up);
//   "SYNC"    answers "OK" once everything sent to the printer before it
//             has been read and the slips it cut are written, "ERR ..."
//             when that takes longer than kSyncWait;
//   "STOP"    ends the printer once the slips cut are written.
// A client that has not sent its line within kControlLimit is closed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "net/socket.h"
#include "serve_limits.h"

namespace qv::printer {

// One FEED press, as the printer made it.
struct Press {
  std::string line;                // the printer's console line for it
  std::vector<std::string> slips;  // the pictures written
  std::string lost;                // why its slip could not be written; empty when nothing failed
  bool stateSaved = true;          // false: the state could not be saved, and the printer stops
};

// What the control commands act on.
struct ControlHooks {
  std::string statePath;                        // named when the state cannot be saved
  std::function<void()> stop;                   // STOP: end once the slips cut are written
  std::function<bool(Clock::duration)> settle;  // Scheduler::settle
  std::function<std::optional<Press>()> press;  // one FEED press; nothing once the printer stops
};

// The reply to one control line (its end of line taken off), with the
// line end of each of its lines.
std::string answerControl(const std::string& line, const ControlHooks& hooks);

// The control clients: up to kMaxControl at a time, each read until its
// line and answered by answerControl.
class ControlPort {
 public:
  ControlPort(net::Listener& listener, ControlHooks hooks);
  ControlPort(const ControlPort&) = delete;
  ControlPort& operator=(const ControlPort&) = delete;
  ~ControlPort();

  // Adds the listener and the clients to socks.
  void watch(std::vector<const net::Socket*>& socks);
  // Reads the clients that ready marks, then takes in those waiting. ready
  // holds the marks of every socket in the order watch added them.
  void serve(const std::vector<bool>& ready);
  // Forgets the clients answered or closed, and closes those that have not
  // sent their line within kControlLimit.
  void expire(Clock::time_point now);

 private:
  struct Client;
  void accept();
  void read(Client& c);

  net::Listener& listener_;
  ControlHooks hooks_;
  std::vector<std::unique_ptr<Client>> clients_;
  // What the last watch added: where its sockets start, and the clients.
  std::size_t first_ = 0;
  std::vector<Client*> watched_;
};

// The port file: "print PORT" and "control PORT", a line each. Fails with
// an English message naming the file.
Status writePortFile(const std::string& path, int printPort, int controlPort);
Result<int> readControlPort(const std::string& path);

// Sends one control line ("FEED 3", "SYNC", "STOP") to the control port on
// 127.0.0.1 and prints the reply; 0 when the printer answered OK, 1 when it
// answered otherwise or could not be reached (with a message on standard
// error). Standard output is left for the caller to close and check.
int controlCommand(int controlPort, const std::string& line);

}  // namespace qv::printer
