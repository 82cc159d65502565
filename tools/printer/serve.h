#pragma once
// quorvan-printer serving as a printer: the print port (scheduler.h), the
// slips and the state (saving.h) and the control port (control.h) on one
// loop.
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
  int readRate = 0;                // bytes per second read from each print connection; 0: as they come
};

// Runs until Ctrl+C / SIGTERM, or the control command STOP (control.h
// lists the control commands). The state file is locked for the printer's
// lifetime (lockState): a second printer on it does not start. The exit
// status: 0 after a clean stop, 1 when it cannot start (its folders cannot
// be written, the state file cannot be used or is another printer's, it
// cannot listen), when the state cannot be saved, or when its log could not
// be written whole to standard output.
int serve(const ServeOptions& o);

}  // namespace qv::printer
