#include "serve_limits.h"

#include <algorithm>

#include "output.h"
#include "printer.h"
#include "stored.h"

namespace qv::printer {

namespace {

// What the printer holds at most, whatever arrives. Held all the time: the
// program with its libraries and fonts, every connection's command in
// progress (an image definition is received straight into its images) or,
// in its place, the one slip it cut waiting to be written (packed: a
// connection reads nothing more until it is), the stored images, the paper
// up to its limit (a byte a dot) and its transcript. Passing, on the loop
// one of two things at a time: a FEED slip being written (packed, and its
// picture compressed while the file is put together) or the state being
// saved (the images as hex in the JSON tree and in its text); and beside
// it, on the spool's thread, one connection's slip being written.
constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kImages = static_cast<std::size_t>(kImageMemory);
constexpr std::size_t kPaperBytes = std::size_t{576} * 32768;
constexpr std::size_t kPacked = packedBytes(576, 32768);
static_assert(kPacked <= kImages, "a connection's waiting slip no longer fits in the room of its image definition");
constexpr std::size_t kHeld =
    40 * kMiB + kMaxConnections * (kImages + kMaxPending + kPiece) + kImages + kPaperBytes + kMaxTranscript;
constexpr std::size_t kSlipWriting = kPacked + kPaperBytes / 2 + kMaxTranscript;
constexpr std::size_t kPassing = std::max(kSlipWriting, 5 * kImages) + kSlipWriting;
static_assert(kHeld + kPassing <= kResidentCeiling, "the bounds no longer fit the stated ceiling");

}  // namespace

std::string limitsText() {
  const Options o;
  auto secs = [](Clock::duration d) { return whole(secondsOf(d)) + " s"; };
  return "Limits, whatever arrives: " + std::to_string(kMaxConnections) +
         " print connections at a time; a client that\n"
         "arrives while all are taken takes the place of the slowest at once: one\n"
         "idle " +
         secs(kEvictIdle) + ", else one that has sent under " + whole(kFairRate) +
         " bytes a second since it came\n"
         "(once " +
         secs(kEvictGrace) + " old). A connection idle for " + secs(kIdleLimit) + ", or sending under " +
         whole(kMinRate) +
         " bytes a\n"
         "second after its first " +
         secs(kSlowGrace) +
         ", is closed; the time the printer itself keeps it\n"
         "waiting does not count. One connection cuts " +
         whole(kSlipBurst) + " slips at once, then " + whole(kSlipRate) +
         " a second,\n"
         "and writes at most " +
         std::to_string(o.maxSlips) + "; " + std::to_string(o.maxPaper) +
         " dots of paper between two cuts. Slips are\n"
         "written beside the serving: FEED, sync and stop are answered at once\n"
         "whatever the print port does. A control command not sent within " +
         secs(kControlLimit) +
         " closes\n"
         "its connection. The printer stays under " +
         std::to_string(kResidentCeiling >> 20) + " MiB resident.\n";
}

}  // namespace qv::printer
