#include "session.h"

#include <algorithm>

#include "base/scoped_value.h"
#include "base/utf8.h"
#include "charset.h"

namespace qv::printer {

using detail::u8;

namespace detail {

namespace {

// Bytes of a cut-off command kept for its note: hexBytes shows 16 and marks
// a longer one.
constexpr std::size_t kShown = 17;

std::int64_t imageBytes(std::string_view header) {
  return std::int64_t{8} * (u8(header[0]) | u8(header[1]) << 8) * (u8(header[2]) | u8(header[3]) << 8);
}

}  // namespace

void Parser::receive(std::string_view in) {
  if (finished || (in.empty() && !stalled)) return;
  r.bytes += in.size();
  // What the engine prints and notes meanwhile belongs to this session.
  const ScopedValue source(e.source, name);
  const ScopedValue report(e.report, &r);
  // Only an incomplete command is carried over; a piece that follows none
  // is read where it lies.
  const bool carried = !pend.empty();
  if (carried) pend.append(in);
  const std::string_view s = carried ? std::string_view(pend) : in;
  const bool stopAtCut = e.o.stopAtCut && !printOnly;
  stalled = false;
  size_t off = 0;
  while (off < s.size()) {
    const std::size_t cuts = r.slips + r.notKept;
    const std::string_view rest = s.substr(off);
    size_t n = 0;
    if (skip > 0) {
      n = static_cast<size_t>(std::min<std::int64_t>(skip, static_cast<std::int64_t>(rest.size())));
      skip -= static_cast<std::int64_t>(n);
    } else if (skipImages > 0) {
      if (rest.size() < 4) break;
      skip = imageBytes(rest);
      --skipImages;
      n = 4;
    } else {
      n = def.active ? defineMore(rest) : step(rest);
    }
    if (n == 0) break;
    off += n;
    if (stopAtCut && r.slips + r.notKept != cuts) {
      stalled = off < s.size();
      break;
    }
  }
  if (carried)
    pend.erase(0, off);
  else
    pend.assign(s.substr(off));
}

void Parser::finish() {
  if (finished) return;
  finished = true;
  const ScopedValue source(e.source, name);
  const ScopedValue report(e.report, &r);
  flushUnknown();
  if (stalled) {
    // What followed a cut is not an incomplete command: it was never read.
    r.unread += pend.size();
    note(std::to_string(pend.size()) + " bytes after a cut not read: the input ended before the printer read on");
  } else if (def.active || !pend.empty()) {
    Bytes shown = def.start + pend.substr(0, kShown);
    r.dropped += def.taken + pend.size();
    note("incomplete command at the end of the input dropped: " + hexBytes(shown));
  }
  if (skip > 0 || skipImages > 0) note("the input ended inside a refused FS q");
  pend.clear();
  stalled = false;
  def = Definition{};
  skip = 0;
  skipImages = 0;
}

// Decodes printable bytes with the active table.
std::size_t Parser::textRun(std::string_view s) {
  const Table table = activeTable(e.s);
  size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t b = u8(s[i]);
    if (b < 0x20 || b == 0x7F) break;
    if (table == Table::Utf8 && b >= 0x80) {
      // Wait for the rest of a sequence that may still be completed.
      const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (i + len > s.size()) {
        bool partial = len > 1;
        for (size_t k = i + 1; k < s.size(); ++k) partial = partial && (u8(s[k]) & 0xC0) == 0x80;
        if (partial) break;
      }
      size_t j = i;
      const char32_t c = nextCodePoint(s, j);
      e.text(c == kReplacement ? U'?' : c);
      i = j;
      continue;
    }
    char32_t c = b;
    if (b >= 0x80) c = table == Table::Cp1258 ? cp1258Char(b) : kReplacement;
    e.text(c == kReplacement ? U'?' : c);
    ++i;
  }
  return i;
}

// FS q n, then n × (xL xH yL yH and 8·x·y bytes). All or nothing: the images
// replace the stored ones only once the whole definition has arrived; until
// then each image's data goes straight into its place.
std::size_t Parser::defineStart(std::string_view s) {
  const int n = u8(s[2]);
  if (!setupAllowed(s.substr(0, 3))) {
    // Its data would otherwise print as text: skip it like a refused one.
    skipImages = n;
    return 3;
  }
  if (n == 0) {
    refuse("FS q with 0 images refused");
    return 3;
  }
  def = Definition{};
  def.active = true;
  def.count = n;
  def.taken = 3;
  def.start = Bytes(s.substr(0, 3));
  return 3;
}

std::size_t Parser::defineMore(std::string_view s) {
  Definition& d = def;
  auto keep = [&d](std::string_view bytes) {
    d.taken += bytes.size();
    if (d.start.size() < kShown) d.start.append(bytes.substr(0, kShown - d.start.size()));
  };
  if (d.want > 0) {
    const size_t n = std::min(d.want, s.size());
    d.images.back().data.append(s.substr(0, n));
    d.want -= n;
    keep(s.substr(0, n));
    if (d.want == 0 && static_cast<int>(d.images.size()) == d.count) {
      e.s.images = std::move(d.images);
      def = Definition{};
      std::string sizes;
      for (const NvImage& im : e.s.images)
        sizes += (sizes.empty() ? "" : ", ") + std::to_string(8 * im.x) + "x" + std::to_string(8 * im.y);
      stored("stored images (" + sizes + ")", false);
    }
    return n;
  }
  if (s.size() < 4) return 0;
  const int x = u8(s[0]) | u8(s[1]) << 8;
  const int y = u8(s[2]) | u8(s[3]) << 8;
  const std::int64_t len = imageBytes(s);
  const int i = static_cast<int>(d.images.size());
  d.memory += len;
  if (x < 1 || x > kMaxImageX || y < 1 || y > kMaxImageY || d.memory > kImageMemory) {
    refuse("FS q refused: image " + std::to_string(i + 1) + " of " + std::to_string(d.count) + " is " +
           std::to_string(x) + " x " + std::to_string(y) + " units of 8 dots (at most " + std::to_string(kMaxImageX) +
           " x " + std::to_string(kMaxImageY) + ", " + std::to_string(kImageMemory) +
           " bytes in all); its data is skipped");
    skip = len;
    skipImages = d.count - i - 1;
    def = Definition{};
    return 4;
  }
  keep(s.substr(0, 4));
  d.images.push_back(NvImage{x, y, {}});
  d.images.back().data.reserve(static_cast<size_t>(len));
  d.want = static_cast<size_t>(len);
  return 4;
}

void Parser::unknown(std::string_view bytes) {
  ++unknownCount;
  ++r.skipped;
  if (unknownRun.size() < 64) unknownRun.append(bytes.substr(0, 64 - unknownRun.size()));
}

void Parser::flushUnknown() {
  if (unknownCount == 0) return;
  note("unknown bytes skipped: " + hexBytes(unknownRun) +
       (unknownCount > 1 ? " (" + std::to_string(unknownCount) + " commands or bytes)" : ""));
  unknownRun.clear();
  unknownCount = 0;
}

void Parser::skipNote(std::string_view what, std::string_view bytes) {
  ++r.skipped;
  note(std::string(what) + " skipped: " + hexBytes(bytes));
}

void Parser::refuse(const std::string& why) {
  ++r.refused;
  note(why);
}

void Parser::stored(const std::string& what, bool programme) {
  e.changed = true;
  r.stored.push_back(what);
  if (programme) r.programmed = true;
}

bool Parser::setupAllowed(std::string_view bytes) {
  if (!printOnly) return true;
  skipNote("set-up or programme command inside a stored ticket", bytes);
  return false;
}

}  // namespace detail

Session::Session(Printer& p, std::string name, bool printOnly)
    : p_(std::make_unique<detail::Parser>(*p.e_, std::move(name), printOnly)) {}

Session::~Session() { finish(); }

void Session::receive(std::string_view bytes) { p_->receive(bytes); }

bool Session::stalled() const { return p_->stalled; }

void Session::resume() { p_->receive({}); }

void Session::finish() { p_->finish(); }

const SessionReport& Session::report() const { return p_->r; }

}  // namespace qv::printer
