#pragma once
// What a Session holds while it reads its stream: the bytes of a command
// that has not fully arrived, what is left to skip of a refused FS q, the
// images of an FS q being received, the unknown bytes not yet noted, and
// its report. The commands themselves are in the command table
// (commands.cpp) and the set-up commands (setup.cpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine.h"

namespace qv::printer::detail {

// An FS q whose images arrive: the images complete so far and the one being
// filled (the last), kept as they come, so that a definition is held once.
struct Definition {
  bool active = false;
  int count = 0;                // images declared
  std::vector<NvImage> images;  // received; the last may still be filling
  std::size_t want = 0;         // data bytes still due for the last image
  std::int64_t memory = 0;      // data bytes of all images declared so far
  std::size_t taken = 0;        // bytes of the command received so far
  Bytes start;                  // its first bytes, for the note when it is cut off
};

struct Parser {
  Parser(Engine& engine, std::string n, bool playback) : e(engine), name(std::move(n)), printOnly(playback) {}

  Engine& e;
  std::string name;
  bool printOnly;
  bool finished = false;
  bool stalled = false;    // stopped at a cut with bytes left in pend (Options::stopAtCut)
  Bytes pend;              // a command still incomplete (at most kMaxPending), or
                           // what was left after a cut (at most that and a piece more)
  std::int64_t skip = 0;   // bytes still to skip of a refused FS q
  int skipImages = 0;      // images still to skip of a refused FS q
  Definition def;          // an FS q being received
  Bytes unknownRun;        // unknown bytes not yet noted
  std::size_t unknownCount = 0;
  SessionReport r;

  void receive(std::string_view in);
  void finish();

  // The next command of s (s is not empty): the bytes it took, 0 when it
  // needs more bytes than s holds. commands.cpp.
  std::size_t step(std::string_view s);
  // Printable bytes decoded with the active table.
  std::size_t textRun(std::string_view s);
  // The 1F commands of the three models. setup.cpp.
  std::size_t vendor(std::string_view s);
  // FS q n: starts receiving a definition of n images.
  std::size_t defineStart(std::string_view s);
  // The next part of the definition being received: an image header or
  // data bytes.
  std::size_t defineMore(std::string_view s);

  // A complete set-up command: the unknown bytes before it are noted; in a
  // play-back session it is skipped with a note instead of applied.
  template <class Apply>
  std::size_t setUp(std::string_view cmd, Apply apply) {
    flushUnknown();
    if (setupAllowed(cmd)) apply(cmd);
    return cmd.size();
  }

  void unknown(std::string_view bytes);
  void flushUnknown();
  void note(const std::string& text) { e.note(text); }
  void skipNote(std::string_view what, std::string_view bytes);
  void refuse(const std::string& why);
  void stored(const std::string& what, bool programme);
  bool setupAllowed(std::string_view bytes);
};

// ESC N n m: the set-up command Model Sira receives before its table.
// setup.cpp.
void siraSetup(Parser& p, std::string_view cmd);

}  // namespace qv::printer::detail
