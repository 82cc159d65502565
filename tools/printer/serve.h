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

// Runs until Ctrl+C / SIGTERM, or the control command STOP. The exit status:
// 0 after a clean stop, 1 when it cannot listen or the state cannot be kept.
int serve(const ServeOptions& o);

// Sends "FEED count" to the control port on 127.0.0.1 and prints the reply;
// 0 when the printer answered OK, 1 otherwise.
int pressFeed(int controlPort, int count);

// Sends "STOP" the same way.
int stopPrinter(int controlPort);

}  // namespace qv::printer
