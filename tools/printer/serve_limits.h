#pragma once
// The bounds quorvan-printer keeps to whatever arrives on its ports: how
// many clients it serves and how it shares itself among them (the
// scheduler), what the control port takes, and the resident size they all
// add up to (checked in serve_limits.cpp). --help states them: limitsText.
#include <chrono>
#include <cstddef>
#include <string>

namespace qv::printer {

using Clock = std::chrono::steady_clock;

// The resident size the printer stays under: every part of what it holds
// is bounded (the connections served at a time, each one's partly received
// command and image definition, the paper, its transcript, the slip being
// written, the state being saved), and those bounds add up to less than
// this.
inline constexpr std::size_t kResidentCeiling = std::size_t{256} << 20;

// --- the print port ------------------------------------------------------

// Print connections served at a time; more wait in the listen queue.
inline constexpr std::size_t kMaxConnections = 32;
// A print connection that sends nothing for this long is ended, as a real
// printer's interface times out.
inline constexpr auto kIdleLimit = std::chrono::seconds(60);
// A print connection that, past its first kSlowGrace, has sent less than
// kMinRate bytes a second on average is ended: a client that trickles
// cannot hold a slot. The time the printer kept it waiting (its own
// --read-rate, the slips it cut being written, its cuts past kSlipRate,
// FEED and the other control commands) does not count.
inline constexpr auto kSlowGrace = std::chrono::seconds(20);
inline constexpr double kMinRate = 64;
// With every slot taken and a client waiting to be served, the slowest
// connection makes room for it at once: one idle kEvictIdle (the one idle
// the longest first), else one that has sent under kFairRate bytes a second
// since it came (the slowest first), once it is kEvictGrace old. Here the
// time the printer kept it waiting counts: a client whose bytes cost the
// printer much (a flood of cuts) gives way to a newcomer as a slow one does.
inline constexpr auto kEvictIdle = std::chrono::seconds(2);
inline constexpr auto kEvictGrace = std::chrono::seconds(1);
inline constexpr double kFairRate = 1024;
// One connection's turn: at most this long and this many bytes, read in
// pieces of kPiece bytes, so that a client that streams without end, or
// whose bytes are costly to print, cannot hold up the others, FEED or STOP.
inline constexpr auto kTurnTime = std::chrono::milliseconds(10);
inline constexpr std::size_t kTurnBytes = std::size_t{64} << 10;
inline constexpr std::size_t kPiece = 256;
// Slips one connection cuts at once, and a second after that: a client
// that cuts faster waits (its time is the printer's), so that the disk is
// shared and its slips never pile up.
inline constexpr double kSlipBurst = 20;
inline constexpr double kSlipRate = 10;
// Connections the system completes and holds for accepting: more than the
// printer serves at a time plus a flood of them, so that a client that
// arrives while every slot is taken still connects and waits its turn.
inline constexpr int kBacklog = 128;
// With --read-rate, the receive buffer of each print connection: small, so
// that its client feels the pace at once, as with a printer whose buffer
// is small.
inline constexpr int kPacedBuffer = 4096;

// --- the control port ----------------------------------------------------

// Control clients served at a time. A control command is one short line: a
// client must send it within kControlLimit, and with every control slot
// taken the one that has waited longest for its line makes room for a
// newcomer.
inline constexpr std::size_t kMaxControl = 8;
inline constexpr auto kControlLimit = std::chrono::seconds(1);
inline constexpr std::size_t kMaxControlLine = 64;
inline constexpr int kMaxFeedCount = 1000;
// How long FEED and SYNC wait for what had arrived before them to be read.
inline constexpr auto kFeedWait = std::chrono::milliseconds(500);
inline constexpr auto kSyncWait = std::chrono::seconds(3);

// --- the loop ------------------------------------------------------------

// The longest the loop waits without looking at the stop flag and limits,
// and while slips are being written, without looking at what was written.
inline constexpr int kTickMs = 250;
inline constexpr int kSpoolTickMs = 10;

inline double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// x without its fraction, as the log and --help state rates and times.
inline std::string whole(double x) { return std::to_string(static_cast<long long>(x)); }

// The paragraph of --help on the limits a printer keeps to (connections,
// slow clients, slips, paper, resident size).
std::string limitsText();

}  // namespace qv::printer
