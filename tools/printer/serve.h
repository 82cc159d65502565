#pragma once
// quorvan-printer's two commands: serving as a printer on TCP, and pressing
// FEED of a running one through its control port.
#include <cstddef>
#include <string>

namespace qv::printer {

// The resident size the printer stays under whatever arrives on its ports:
// every part of what it holds is bounded (the connections served at a
// time, each one's partly received command and image definition, the
// paper, its transcript, the slip being written, the state being saved),
// and those bounds add up to less than this.
inline constexpr std::size_t kResidentCeiling = std::size_t{256} << 20;

struct ServeOptions {
  std::string host = "127.0.0.1";  // numeric address to print on
  int port = 9100;                 // 0: any free port
  int controlPort = 9101;          // on 127.0.0.1 only; 0: any free port
  std::string out = "phieu-in";    // folder of the slips
  std::string state;               // state file; empty: <out>/printer-state.json
  int paper = 576;                 // dots across
  int autoFeed = 0;                // FEED presses after each stored programme
  std::string portFile;            // where to write the ports bound, or empty
  int readRate = 0;                // bytes per second read from each print connection; 0: as they come
};

// Runs until Ctrl+C / SIGTERM, or the control command STOP. The control
// port takes one line per connection and answers at once, whatever the
// print port is doing: "FEED n" (n 1..1000, default 1) presses FEED and
// answers "OK n" and the pictures written, then one line for each kind of
// press that printed no ticket, saying why; when a slip cannot be written
// it stops pressing and answers "ERR ..." (that ticket's number is not
// used up). "SYNC" answers "OK" once everything sent to the printer before
// it has been read and the slips it cut are written, "ERR ..." when that
// takes longer than a few seconds; "STOP" ends the printer once the slips
// cut are written. A client that has not sent its line within a second is
// closed. The state file is locked for the printer's lifetime (lockState):
// a second printer on it does not start. The exit status: 0 after a clean
// stop, 1 when it cannot start (its folders cannot be written, the state
// file cannot be used or is another printer's, it cannot listen), when the
// state cannot be saved, or when its log could not be written whole to
// standard output.
int serve(const ServeOptions& o);

// The paragraph of --help on the limits a printer keeps to (connections,
// slow clients, slips, paper, resident size).
std::string limitsText();

// Sends one control line ("FEED 3", "SYNC", "STOP") to the control port on
// 127.0.0.1 and prints the reply; 0 when the printer answered OK, 1 when it
// answered otherwise or could not be reached (with a message on standard
// error). Standard output is left for the caller to close and check.
int controlCommand(int controlPort, const std::string& line);

}  // namespace qv::printer
