#pragma once
// quorvan-printer's two commands: serving as a printer on TCP, and pressing
// FEED of a running one through its control port.
#include <string>

namespace qv::printer {

struct ServeOptions {
  std::string host = "127.0.0.1";  // numeric address to print on
  int port = 9100;                 // 0: any free port
  int controlPort = 9101;          // on 127.0.0.1 only; 0: any free port
  std::string out = "phieu-in";    // folder of the slips
  std::string state;               // state file; empty: <out>/printer-state.json
  int paper = 576;                 // dots across
  int autoFeed = 0;                // FEED presses after each stored programme
  std::string portFile;            // where to write the ports bound, or empty
};

// Runs until Ctrl+C / SIGTERM, or the control command STOP. The control
// port takes one line per connection: "FEED n" (n 1..1000, default 1)
// presses FEED and answers "OK n" and the pictures written; "SYNC" answers
// "OK" once everything sent to the printer before it has been read;
// "STOP" ends the printer. The exit status:
// 0 after a clean stop, 1 when it cannot listen or the state cannot be kept.
int serve(const ServeOptions& o);

// Sends one control line ("FEED 3", "SYNC", "STOP") to the control port on
// 127.0.0.1 and prints the reply; 0 when the printer answered OK, 1 when it
// answered otherwise or could not be reached.
int controlCommand(int controlPort, const std::string& line);

}  // namespace qv::printer
