#pragma once
// The virtual queue-ticket printer without its sockets: a byte-stream
// interpreter for the commands this system sends to the three models, the
// paper it prints on, and FEED.
//
// A Printer holds the stored state (Stored) and the volatile print state:
// alignment, print mode, character size, line spacing, the line being
// filled and the paper printed since the last cut. Each cut hands over a
// Slip. Input arrives through Sessions, one per connection; several may be
// open at a time, each with its own partly received command. Nothing here
// throws, blocks or crashes on hostile input: unknown commands are skipped
// with a note, an FS q with impossible sizes is refused (its data skipped),
// and a command still incomplete when its session finishes is dropped.
//
// Whatever arrives, the memory held is bounded: the paper by
// Options::maxPaper, its transcript by kMaxTranscript (paper.h), a
// session's partly received command by kMaxPending plus one image
// definition (at most kImageMemory, stored.h), and the slips waiting by
// Options::onCut (each handed over as it is cut) or by the caller's
// takeSlips.
//
// Not thread-safe: one thread drives a Printer and its Sessions.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "font.h"
#include "render/types.h"
#include "stored.h"

namespace qv::printer {

struct Slip;

// The longest Model Tuvo template looked for before it is refused.
inline constexpr std::size_t kMaxTemplate = 4096;
// The most bytes of a partly received command a session holds between two
// pieces of input, beside the data of an image definition in progress (at
// most kImageMemory): a Model Tuvo template with its 5-byte header, the
// longest command taken in one piece.
inline constexpr std::size_t kMaxPending = 5 + kMaxTemplate;

struct Options {
  int paper = 576;       // printable width in dots: 576 (80 mm) or 384 (58 mm)
  int qrModule = 6;      // dots per module of the QR code of Model Pelo tickets
  int maxPaper = 32768;  // dots of paper between two cuts; more is not printed
  // Slips one session may cut; the cuts past it still cut the paper, but the
  // slips are not handed over (SessionReport::notKept counts them).
  int maxSlips = 1000;
  // The host's clock: the date the printers' own clocks run on from, and the
  // time stamp of each slip. Empty: localNow.
  std::function<LocalTime()> clock;
  // Where each slip goes the moment it is cut. A failure means the slip was
  // lost (no paper, a full disk): FEED then leaves its counter where it was
  // and prints no further copy. Empty: the slips wait for takeSlips.
  std::function<Status(Slip&&)> onCut;
  // A session (not FEED's play-back) stops reading at each slip it cuts,
  // and keeps the rest of its input until Session::resume: its owner can
  // then have the slip written before it reads on, so that a stream of
  // cuts never makes the slips pile up.
  bool stopAtCut = false;
};

// The paper between two cuts: a 1-bit picture paper dots wide and the
// transcript of what was printed on it.
struct Slip {
  Mono paper;
  // Entries in print order, one per line, each beginning with its kind:
  //   "text <align> <W>x<H>[ bold] | <text>"   a printed text line
  //   "image <n> <w>x<h> at <x>,<y>"           a stored image (FS p)
  //   "qr <module> at <x>,<y> | <text>"        the QR code of a ticket
  //   "number <digits>"                        FEED: the running number
  //   "reverse <dots>", "cut full|partial"
  //   "note <text>"                            skipped or refused input
  //   "--- <source>"                           where the following came from
  std::vector<std::string> entries;
  std::string source;  // what cut the paper: "connection #3", "FEED"
  std::string number;  // FEED tickets: the running number; else empty
  LocalTime printed;   // host time of the cut
};

// What one session did, for the console log.
struct SessionReport {
  std::size_t bytes = 0;
  std::size_t skipped = 0;          // unknown or unmodelled commands and bytes skipped
  std::size_t refused = 0;          // commands refused (FS q sizes, templates)
  std::size_t dropped = 0;          // bytes of a command cut off by the end of input
  std::size_t unread = 0;           // bytes kept after a cut and never read (finished while stalled)
  std::vector<std::string> stored;  // what was stored, in order
  std::vector<std::string> notes;   // the first few notes
  bool programmed = false;          // a numbering programme was stored
  std::size_t slips = 0;            // slips cut and handed over
  std::size_t notKept = 0;          // slips cut past Options::maxSlips
};

namespace detail {
struct Engine;
struct Parser;
}  // namespace detail

class Printer {
 public:
  explicit Printer(Options o = {}, Stored s = {});
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer();

  // Presses FEED once. With numbering mode on and a programme stored this
  // prints the next ticket of the programmed model (each copy ending in a
  // cut) and advances the counter; otherwise it feeds one line of paper.
  // When Options::onCut loses a copy, the counter stays and no further copy
  // is printed. Returns a line for the console log.
  std::string feed();

  // The slips cut since the last call, in order.
  std::vector<Slip> takeSlips();

  // Cuts the paper printed so far without a cut command (at shutdown), so
  // that nothing printed is lost. Does nothing when no paper was printed.
  void tearOff(const std::string& why);

  const Stored& stored() const;
  // True once after each change of the stored state (the caller saves it).
  bool takeStoredChanged();

 private:
  friend class Session;
  std::unique_ptr<detail::Engine> e_;
};

// One input stream (a connection) into a printer.
class Session {
 public:
  // name appears in notes and transcripts ("connection #3 from ...").
  // printOnly: programme and set-up commands are skipped with a note (the
  // stored parts that FEED plays back may never re-programme the printer).
  Session(Printer& p, std::string name, bool printOnly = false);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // The next bytes of the stream, in any pieces. With Options::stopAtCut it
  // may stop at a cut with bytes left over (stalled()): they are kept, and
  // read before any bytes given later.
  void receive(std::string_view bytes);
  // True while bytes received are kept unread after a cut.
  bool stalled() const;
  // Reads on from the bytes kept, up to the next cut.
  void resume();
  // The end of the stream: a command still incomplete is dropped, and so
  // are bytes kept unread (counted in SessionReport::unread).
  void finish();

  const SessionReport& report() const;

 private:
  std::unique_ptr<detail::Parser> p_;
};

// A byte string as spaced upper-case hex ("1B 40"), at most max bytes
// followed by " …" when longer.
std::string hexBytes(std::string_view b, std::size_t max = 16);

// The text of a slip's transcript file after its first line ("slip NAME",
// added when the slip is written and has a name).
std::string transcriptBody(const Slip& s);

}  // namespace qv::printer
