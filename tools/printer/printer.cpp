#include "printer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/scoped_value.h"
#include "base/utf8.h"
#include "qr/qr.h"

namespace qv::printer {

namespace {

// ESC 2: the line spacing after power-on and ESC @ (3.75 mm at 203 dpi).
constexpr int kDefaultSpacing = 30;
// Notes kept per slip; the rest are counted in the console log only.
constexpr int kMaxNotes = 100;
// The longest Model Tuvo template looked for before it is refused.
constexpr std::size_t kMaxTemplate = 4096;
// The Model Pelo programme block, command bytes included.
constexpr std::size_t kPeloBlock = 1024;
// GS V 65/66 first feed the last line printed past the cutter: 3 mm.
constexpr int kCutterFeed = 24;
// Notes a session report keeps for the console.
constexpr std::size_t kReportNotes = 8;

const char* alignName(int a) {
  switch (a) {
    case 1:
      return "centre";
    case 2:
      return "right";
    default:
      return "left";
  }
}

// Days since 1970-01-01 of the host's date at t.
std::int64_t dayOf(const LocalTime& t) { return dayNumber(Date{t.year, t.month, t.day}); }

std::string dmyText(const Date& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buf;
}

std::string counterText(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

// The decimal digits after d (d holds digits only; "" counts as 0).
std::string nextDigits(std::string d) {
  int i = static_cast<int>(d.size()) - 1;
  for (; i >= 0; --i) {
    if (d[i] != '9') {
      ++d[i];
      return d;
    }
    d[i] = '0';
  }
  return "1" + d;
}

int bcdValue(std::uint8_t b) { return (b >> 4) * 10 + (b & 15); }

std::uint8_t u8(char c) { return static_cast<std::uint8_t>(c); }

// Replaces every occurrence of what in s.
void replaceAll(std::string& s, std::string_view what, std::string_view with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

}  // namespace

std::string hexBytes(std::string_view b, std::size_t max) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < b.size() && i < max; ++i) {
    if (i) out += ' ';
    out += digits[u8(b[i]) >> 4];
    out += digits[u8(b[i]) & 15];
  }
  if (b.size() > max) out += " …";
  return out;
}

// The volatile half of the printer: print settings, the line being filled
// and the paper printed since the last cut.
struct Printer::Engine {
  Printer& p;
  explicit Engine(Printer& printer) : p(printer) {}

  int W() const { return p.o_.paper; }

  // Print settings (ESC @ restores these).
  int align = 0;
  int sizeW = 1, sizeH = 1;
  bool bold = false;
  int spacing = kDefaultSpacing;

  // The line being filled; its alignment is the one in force at its first
  // character, as ESC a takes effect only at the beginning of a line.
  std::vector<Cell> cells;
  int lineW = 0;
  int lineAlign = 0;

  // The paper since the last cut.
  std::vector<std::uint8_t> bits;  // rows × W, grown on demand
  int rows = 0;
  int y = 0;           // top of the next line
  int bottom = 0;      // one past the lowest burnt row
  bool moved = false;  // anything printed or fed
  bool clipped = false;
  std::vector<std::string> entries;
  int notes = 0;
  std::string source;               // whose bytes are being printed
  SessionReport* report = nullptr;  // the session they come from
  std::string marked;               // the source of the last "---" entry
  std::string number;               // FEED: the number of the ticket being printed
  std::vector<Slip> slips;

  void init() {
    align = 0;
    sizeW = sizeH = 1;
    bold = false;
    spacing = kDefaultSpacing;
    cells.clear();
    lineW = 0;
  }

  void mark() {
    if (source != marked) {
      entries.push_back("--- " + source);
      marked = source;
    }
  }

  void note(const std::string& text) {
    if (report && report->notes.size() < kReportNotes) report->notes.push_back(text);
    if (notes == kMaxNotes) entries.push_back("note further notes left out");
    if (notes++ >= kMaxNotes) return;
    mark();
    entries.push_back("note " + text);
  }

  // Moves the print position down, within the paper limit.
  void advance(int dots) {
    moved = true;
    const int limit = p.o_.maxPaper;
    if (static_cast<std::int64_t>(y) + dots > limit) {
      y = limit;
      if (!clipped) note("paper limit of " + std::to_string(limit) + " dots reached; the rest is not printed");
      clipped = true;
      return;
    }
    y += dots;
  }

  // Burns the set dots of m with its top-left corner at (x0, y0); what falls
  // off the paper is lost.
  void burn(const Mono& m, int x0, int y0) {
    const int limit = p.o_.maxPaper;
    const int y1 = std::min(y0 + m.H, limit);
    if (m.W <= 0 || y1 <= y0) return;
    if (y1 > rows) {
      bits.resize(static_cast<size_t>(y1) * W(), 0);
      rows = y1;
    }
    for (int r = std::max(y0, 0); r < y1; ++r) {
      const std::uint8_t* src = m.Bits.data() + static_cast<size_t>(r - y0) * m.W;
      std::uint8_t* dst = bits.data() + static_cast<size_t>(r) * W();
      for (int c = std::max(0, -x0); c < m.W && x0 + c < W(); ++c)
        if (src[c]) dst[x0 + c] = 1;
    }
    bottom = std::max(bottom, y1);
    moved = true;
  }

  int alignedX(int width, int a) const {
    if (a == 1) return std::max(0, (W() - width) / 2);
    if (a == 2) return std::max(0, W() - width);
    return 0;
  }

  void printLine() {
    if (cells.empty()) {
      advance(spacing);
      return;
    }
    const Mono strip = drawCells(cells);
    const Cell* tallest = &cells.front();
    std::string text;
    bool anyBold = false;
    for (const Cell& c : cells) {
      if (c.h > tallest->h) tallest = &c;
      anyBold = anyBold || c.bold;
      for (char32_t ch : c.text) appendUtf8(text, ch);
    }
    mark();
    entries.push_back(std::string("text ") + alignName(lineAlign) + " " + std::to_string(tallest->w / kCellW) + "x" +
                      std::to_string(tallest->h / kCellH) + (anyBold ? " bold" : "") + " | " + text);
    burn(strip, alignedX(strip.W, lineAlign), y);
    cells.clear();
    lineW = 0;
    advance(std::max(spacing, strip.H));
  }

  void flushLine() {
    if (!cells.empty()) printLine();
  }

  void text(char32_t c) {
    if (c >= 0x0300 && c <= 0x036F) {
      // A combining mark goes onto the character before it.
      if (!cells.empty()) {
        Cell& last = cells.back();
        if (char32_t t = last.text.size() == 1 ? composeTone(last.text[0], c) : 0) {
          last.text[0] = t;
        } else {
          last.text += c;
        }
        return;
      }
    }
    Cell cell;
    cell.text = std::u32string(1, c);
    cell.w = kCellW * sizeW;
    cell.h = kCellH * sizeH;
    cell.bold = bold;
    if (!cells.empty() && lineW + cell.w > W()) printLine();
    if (cells.empty()) lineAlign = align;
    cells.push_back(cell);
    lineW += cell.w;
  }

  void reverse(int dots) {
    flushLine();
    mark();
    entries.push_back("reverse " + std::to_string(dots));
    y = std::max(0, y - dots);
    moved = true;
  }

  void image(int n, int m) {
    if (!cells.empty()) {
      note("FS p " + std::to_string(n) + " ignored: the line buffer holds text");
      return;
    }
    if (n < 1 || n > static_cast<int>(p.s_.images.size())) {
      note("FS p " + std::to_string(n) + ": no such stored image");
      return;
    }
    const NvImage& im = p.s_.images[n - 1];
    const int sx = (m & 1) ? 2 : 1, sy = (m & 2) ? 2 : 1;
    Mono pic;
    pic.W = 8 * im.x * sx;
    pic.H = 8 * im.y * sy;
    pic.Bits.assign(static_cast<size_t>(pic.W) * pic.H, 0);
    for (int c = 0; c < 8 * im.x; ++c)
      for (int j = 0; j < im.y; ++j) {
        const std::uint8_t b = u8(im.data[static_cast<size_t>(c) * im.y + j]);
        for (int k = 0; k < 8; ++k) {
          if (!(b & (0x80 >> k))) continue;
          for (int dy = 0; dy < sy; ++dy)
            for (int dx = 0; dx < sx; ++dx)
              pic.Bits[static_cast<size_t>((8 * j + k) * sy + dy) * pic.W + c * sx + dx] = 1;
        }
      }
    const int x0 = alignedX(pic.W, align);
    mark();
    entries.push_back("image " + std::to_string(n) + " " + std::to_string(pic.W) + "x" + std::to_string(pic.H) +
                      " at " + std::to_string(x0) + "," + std::to_string(y));
    burn(pic, x0, y);
    advance(pic.H);
  }

  void qr(const Bytes& data) {
    flushLine();
    auto sym = EncodeQR(data);
    if (!sym) {
      note("QR code not printed: " + sym.error().msg);
      return;
    }
    int mod = std::max(1, p.o_.qrModule);
    while (mod > 1 && sym->Size() * mod > W()) --mod;
    Mono pic;
    pic.W = sym->Size() * mod;
    pic.H = pic.W;
    pic.Bits.assign(static_cast<size_t>(pic.W) * pic.H, 0);
    for (int r = 0; r < pic.H; ++r)
      for (int c = 0; c < pic.W; ++c) pic.Bits[static_cast<size_t>(r) * pic.W + c] = sym->Get(c / mod, r / mod);
    const int gap = 2 * mod;  // part of the quiet zone above and below
    advance(gap);
    const int x0 = alignedX(pic.W, 1);
    std::string shown;
    for (char32_t ch : codePoints(data)) appendUtf8(shown, ch);
    mark();
    entries.push_back("qr " + std::to_string(mod) + " at " + std::to_string(x0) + "," + std::to_string(y) + " | " +
                      shown);
    burn(pic, x0, y);
    advance(pic.H + gap);
  }

  void cut(bool partial, int feedDots) {
    flushLine();
    advance(feedDots);
    mark();
    entries.push_back(partial ? "cut partial" : "cut full");
    finishSlip(source);
  }

  void finishSlip(const std::string& cutBy) {
    const int H = std::min(std::max(y, bottom), p.o_.maxPaper);
    if (moved && H > 0) {
      Slip s;
      s.paper.W = W();
      s.paper.H = H;
      s.paper.Bits.assign(static_cast<size_t>(W()) * H, 0);
      std::copy_n(bits.begin(), std::min(bits.size(), s.paper.Bits.size()), s.paper.Bits.begin());
      s.entries = std::move(entries);
      s.source = cutBy;
      s.number = number;
      s.printed = p.o_.clock();
      slips.push_back(std::move(s));
    }
    bits.clear();
    rows = 0;
    y = bottom = 0;
    moved = clipped = false;
    entries.clear();
    notes = 0;
    marked.clear();
  }
};

Printer::Printer(Options o, Stored s) : e_(std::make_unique<Engine>(*this)), o_(std::move(o)), s_(std::move(s)) {
  if (o_.paper <= 0) o_.paper = 576;
  if (o_.maxPaper <= 0) o_.maxPaper = 32768;
  if (!o_.clock) o_.clock = localNow;
}

Printer::~Printer() = default;

std::vector<Slip> Printer::takeSlips() { return std::exchange(e_->slips, {}); }

bool Printer::takeStoredChanged() { return std::exchange(changed_, false); }

void Printer::tearOff(const std::string& why) {
  Engine& e = *e_;
  e.flushLine();
  if (!e.moved) return;
  e.source = why;
  e.mark();
  e.entries.push_back("torn off without a cut");
  e.finishSlip(why);
}

std::string Printer::feed() {
  Engine& e = *e_;
  const std::int64_t today = dayOf(o_.clock());
  // The printers' clocks run on from the date the programme set.
  auto clockDate = [&](const Date& set, std::int64_t setDay) {
    return validDate(set) ? dateOfDay(dayNumber(set) + (today - setDay)) : set;
  };
  const bool ready =
      s_.numbering && ((s_.model == Model::Pelo && s_.pelo.set) || (s_.model == Model::Sira && s_.sira.set) ||
                       (s_.model == Model::Tuvo && s_.tuvo.set && !s_.tuvo.templ.empty()));
  if (!ready) {
    e.source = "FEED";
    e.flushLine();
    e.mark();
    e.entries.push_back("feed 1 line (no ticket to print)");
    e.advance(e.spacing);
    return s_.numbering ? "FEED: no ticket programmed - paper fed" : "FEED: numbering mode is off - paper fed";
  }

  // Prints one copy: the bytes through a playback session (programme
  // commands inside them are not obeyed), then what extra the model prints.
  auto play = [&](const Bytes& bytes, const std::string& number, const Bytes* qrText) {
    e.source = "FEED";
    e.flushLine();
    e.init();
    e.number = number;
    e.mark();
    e.entries.push_back("number " + number);
    Session s(*this, "FEED", true);
    s.receive(bytes);
    s.finish();
    if (qrText && !qrText->empty()) e.qr(*qrText);
    if (qrText) {
      Session end(*this, "FEED", true);
      end.receive(Bytes("\x1B\x64\x03\x1D\x56\x42\x00", 7));
      end.finish();
    }
    e.number.clear();
  };

  std::string number;
  int copies = 1;
  switch (s_.model) {
    case Model::Pelo: {
      number = s_.pelo.next.empty() ? "1" : s_.pelo.next;
      play(s_.pelo.before + number + s_.pelo.after, number, &s_.pelo.qr);
      s_.pelo.next = nextDigits(number);
      break;
    }
    case Model::Sira: {
      number = counterText(s_.sira.next);
      copies = std::max(1, s_.sira.copies);
      const std::string date = dmyText(clockDate(s_.sira.date, s_.sira.setDay));
      // The fixed ticket of these printers: the text, the number large, the date.
      const Bytes ticket = Bytes("\x1B\x40\x1B\x61\x31", 5) + s_.sira.text + "\n" + "\x1B\x21\x48\x1D\x21\x33" +
                           number + "\n\x1B\x21\x40" + date + "\r\n" + Bytes("\x1B\x64\x03\x1D\x56\x42\x00", 7);
      for (int i = 0; i < copies; ++i) play(ticket, number, nullptr);
      s_.sira.next = (s_.sira.next + 1) & 0xFFFF;
      break;
    }
    case Model::Tuvo: {
      const int n = (s_.tuvo.counter + 1) & 0xFFFF;
      number = counterText(n);
      copies = std::max(1, s_.tuvo.copies);
      Bytes t = s_.tuvo.templ;
      if (t.size() >= 4 && t.compare(t.size() - 4, 4, "@end") == 0) t.resize(t.size() - 4);
      replaceAll(t, "@cnt", number);
      replaceAll(t, "@date", dmyText(clockDate(s_.tuvo.date, s_.tuvo.setDay)));
      for (int i = 0; i < copies; ++i) play(t, number, nullptr);
      s_.tuvo.counter = n;
      break;
    }
    case Model::None:
      break;
  }
  changed_ = true;
  std::string line = std::string("FEED: ") + modelName(s_.model) + " ticket " + number;
  if (copies > 1) line += " (" + std::to_string(copies) + " copies)";
  return line;
}

// ---------------------------------------------------------------------------

Session::Session(Printer& p, std::string name, bool printOnly) : p_(p), name_(std::move(name)), printOnly_(printOnly) {}

Session::~Session() { finish(); }

void Session::receive(std::string_view in) {
  if (finished_ || in.empty()) return;
  r_.bytes += in.size();
  Printer::Engine& e = *p_.e_;
  // What the engine notes and counts belongs to this session meanwhile.
  const ScopedValue source(e.source, name_);
  const ScopedValue report(e.report, &r_);
  pend_.append(in);
  size_t off = 0;
  while (off < pend_.size()) {
    std::string_view s(pend_.data() + off, pend_.size() - off);
    if (skip_ > 0) {
      const size_t n = static_cast<size_t>(std::min<std::int64_t>(skip_, static_cast<std::int64_t>(s.size())));
      skip_ -= static_cast<std::int64_t>(n);
      off += n;
      continue;
    }
    if (skipImages_ > 0) {
      if (s.size() < 4) break;
      skip_ = std::int64_t{8} * (u8(s[0]) | u8(s[1]) << 8) * (u8(s[2]) | u8(s[3]) << 8);
      --skipImages_;
      off += 4;
      continue;
    }
    const size_t n = step(s);
    if (n == 0) break;
    off += n;
  }
  pend_.erase(0, off);
}

void Session::finish() {
  if (finished_) return;
  finished_ = true;
  Printer::Engine& e = *p_.e_;
  const ScopedValue source(e.source, name_);
  const ScopedValue report(e.report, &r_);
  flushUnknown();
  if (!pend_.empty()) {
    r_.dropped += pend_.size();
    note("incomplete command at the end of the input dropped: " + hexBytes(pend_));
    pend_.clear();
  }
  if (skip_ > 0 || skipImages_ > 0) note("the input ended inside a refused FS q");
  skip_ = 0;
  skipImages_ = 0;
}

void Session::unknown(std::string_view bytes) {
  ++unknownCount_;
  ++r_.skipped;
  if (unknownRun_.size() < 64) unknownRun_.append(bytes.substr(0, 64 - unknownRun_.size()));
}

void Session::flushUnknown() {
  if (unknownCount_ == 0) return;
  note("unknown bytes skipped: " + hexBytes(unknownRun_) +
       (unknownCount_ > 1 ? " (" + std::to_string(unknownCount_) + " commands or bytes)" : ""));
  unknownRun_.clear();
  unknownCount_ = 0;
}

void Session::note(const std::string& text) { p_.e_->note(text); }

void Session::skipNote(std::string_view what, std::string_view bytes) {
  ++r_.skipped;
  note(std::string(what) + " skipped: " + hexBytes(bytes));
}

void Session::stored(const std::string& what, bool programme) {
  p_.changed_ = true;
  r_.stored.push_back(what);
  if (programme) r_.programmed = true;
}

bool Session::setupAllowed(std::string_view bytes) {
  if (!printOnly_) return true;
  skipNote("set-up or programme command inside a stored ticket", bytes);
  return false;
}

// Decodes printable bytes with the active table.
std::size_t Session::textRun(std::string_view s) {
  Printer::Engine& e = *p_.e_;
  const Table table = activeTable(p_.s_);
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
// replace the stored ones only once the whole definition has arrived.
std::size_t Session::nvDefine(std::string_view s) {
  if (s.size() < 3) return 0;
  const int n = u8(s[2]);
  if (!setupAllowed(s.substr(0, 3))) {
    // Its data would otherwise print as text: skip it like a refused one.
    skipImages_ = n;
    return 3;
  }
  if (n == 0) {
    ++r_.refused;
    note("FS q with 0 images refused");
    return 3;
  }
  size_t off = 3;
  std::int64_t memory = 0;
  std::vector<NvImage> images;
  for (int i = 0; i < n; ++i) {
    if (s.size() < off + 4) return 0;
    const int x = u8(s[off]) | u8(s[off + 1]) << 8;
    const int y = u8(s[off + 2]) | u8(s[off + 3]) << 8;
    const std::int64_t len = std::int64_t{8} * x * y;
    memory += len;
    if (x < 1 || x > kMaxImageX || y < 1 || y > kMaxImageY || memory > kImageMemory) {
      ++r_.refused;
      note("FS q refused: image " + std::to_string(i + 1) + " of " + std::to_string(n) + " is " + std::to_string(x) +
           " x " + std::to_string(y) + " units of 8 dots (at most " + std::to_string(kMaxImageX) + " x " +
           std::to_string(kMaxImageY) + ", " + std::to_string(kImageMemory) + " bytes in all); its data is skipped");
      skip_ = len;
      skipImages_ = n - i - 1;
      return off + 4;
    }
    if (s.size() < off + 4 + static_cast<size_t>(len)) return 0;
    images.push_back(NvImage{x, y, Bytes(s.substr(off + 4, static_cast<size_t>(len)))});
    off += 4 + static_cast<size_t>(len);
  }
  p_.s_.images = std::move(images);
  std::string sizes;
  for (const NvImage& im : p_.s_.images)
    sizes += (sizes.empty() ? "" : ", ") + std::to_string(8 * im.x) + "x" + std::to_string(8 * im.y);
  stored("stored images (" + sizes + ")", false);
  return off;
}

// The 1F commands of the three models.
std::size_t Session::vendor(std::string_view s) {
  Stored& st = p_.s_;
  if (s.size() < 2) return 0;
  const std::uint8_t b1 = u8(s[1]);
  if (b1 == 0x5B) {
    // Model Pelo programme: before 00 after 00 digits 00 QR 00, padded.
    if (s.size() < kPeloBlock) return 0;
    flushUnknown();
    if (!setupAllowed(s.substr(0, 2))) return kPeloBlock;
    std::string_view body = s.substr(2, kPeloBlock - 2);
    std::string_view field[4];
    size_t at = 0;
    for (auto& f : field) {
      const size_t z = std::min(body.find('\0', at), body.size());
      f = body.substr(std::min(at, body.size()), z - std::min(at, body.size()));
      at = z + 1;
    }
    st.pelo.set = true;
    st.pelo.before = Bytes(field[0]);
    st.pelo.after = Bytes(field[1]);
    st.pelo.next.clear();
    for (char c : field[2])
      if (c >= '0' && c <= '9') st.pelo.next += c;
    st.pelo.qr = Bytes(field[3]);
    st.model = Model::Pelo;
    st.numbering = true;
    stored("Model Pelo programme (start " + st.pelo.next + (st.pelo.qr.empty() ? "" : ", QR text") +
               "); numbering mode on",
           true);
    return kPeloBlock;
  }
  if (b1 != 0x1B) {
    unknown(s.substr(0, 2));
    return 2;
  }
  if (s.size() < 3) return 0;
  const std::uint8_t b2 = u8(s[2]);
  switch (b2) {
    case 0x6C:  // 1F 1B 6C n 00 00: UTF-8 (0A) or the single-byte tables
    case 0x05:  // 1F 1B 05 t 00 00: single-byte table t
      if (s.size() < 6) return 0;
      flushUnknown();
      if (!setupAllowed(s.substr(0, 6))) return 6;
      if (b2 == 0x6C)
        st.utf8 = u8(s[3]) == 0x0A;
      else
        st.codePage = u8(s[3]);
      stored(std::string("character table ") + tableName(activeTable(st)) + " (" + hexBytes(s.substr(0, 6)) + ")",
             false);
      return 6;
    case 0x16: {
      if (s.size() < 4) return 0;
      const std::uint8_t b3 = u8(s[3]);
      if (b3 == 0x0F) {
        flushUnknown();
        if (!setupAllowed(s.substr(0, 4))) return 4;
        if (st.model == Model::Tuvo) {
          ++r_.refused;
          note("1F 1B 16 0F is not the numbering-off command of Model Tuvo; ignored");
          return 4;
        }
        st.numbering = false;
        stored("numbering mode off", false);
        return 4;
      }
      if (b3 != 0x0E) {
        unknown(s.substr(0, 4));
        return 4;
      }
      // Model Sira programme: start, copies, year, month, day, IP, text.
      if (s.size() < 16) return 0;
      const size_t len = 16 + u8(s[15]);
      if (s.size() < len) return 0;
      flushUnknown();
      if (!setupAllowed(s.substr(0, len))) return len;
      st.sira.set = true;
      st.sira.next = u8(s[4]) | u8(s[5]) << 8;
      st.sira.copies = u8(s[6]);
      st.sira.date = Date{u8(s[7]) | u8(s[8]) << 8, u8(s[9]), u8(s[10])};
      st.sira.setDay = dayOf(p_.o_.clock());
      for (int i = 0; i < 4; ++i) st.sira.ip[i] = u8(s[11 + i]);
      st.sira.text = Bytes(s.substr(16, len - 16));
      st.model = Model::Sira;
      st.numbering = true;
      stored("Model Sira programme (start " + counterText(st.sira.next) + ", " + std::to_string(st.sira.copies) +
                 " copies, date " + dmyText(st.sira.date) + ", IP " + std::to_string(st.sira.ip[0]) + "." +
                 std::to_string(st.sira.ip[1]) + "." + std::to_string(st.sira.ip[2]) + "." +
                 std::to_string(st.sira.ip[3]) + "); numbering mode on",
             true);
      return len;
    }
    case 0x1F: {
      if (s.size() < 4) return 0;
      const std::uint8_t b3 = u8(s[3]);
      if (b3 == 0xFF) {
        // 1F 1B 1F FF t 0A: Model Sira's single-byte table t.
        if (s.size() < 6) return 0;
        flushUnknown();
        if (!setupAllowed(s.substr(0, 6))) return 6;
        st.utf8 = false;
        st.codePage = u8(s[4]);
        stored(std::string("character table ") + tableName(activeTable(st)) + " (" + hexBytes(s.substr(0, 6)) + ")",
               false);
        return 6;
      }
      if (b3 != 0x84) {
        unknown(s.substr(0, 4));
        return 4;
      }
      if (s.size() < 5) return 0;
      switch (u8(s[4])) {
        case 0x01: {
          // 1F 1B 1F 84 01 f sL sH 01 YY MM DD 00: counter and date; f 0 is
          // the numbering-off command.
          if (s.size() < 13) return 0;
          flushUnknown();
          if (!setupAllowed(s.substr(0, 13))) return 13;
          if (u8(s[5]) == 0) {
            if (st.model != Model::Tuvo && st.model != Model::None) {
              ++r_.refused;
              note("1F 1B 1F 84 01 00 is the numbering-off command of Model Tuvo only; ignored");
              return 13;
            }
            st.numbering = false;
            stored("numbering mode off", false);
            return 13;
          }
          st.tuvo.set = true;
          st.tuvo.counter = u8(s[6]) | u8(s[7]) << 8;
          st.tuvo.date = Date{2000 + bcdValue(u8(s[9])), bcdValue(u8(s[10])), bcdValue(u8(s[11]))};
          st.tuvo.setDay = dayOf(p_.o_.clock());
          st.model = Model::Tuvo;
          st.numbering = true;
          stored("Model Tuvo counter " + std::to_string(st.tuvo.counter) + ", date " + dmyText(st.tuvo.date) +
                     "; numbering mode on",
                 true);
          return 13;
        }
        case 0x05:
          if (s.size() < 6) return 0;
          flushUnknown();
          if (!setupAllowed(s.substr(0, 6))) return 6;
          st.tuvo.copies = u8(s[5]);
          stored("Model Tuvo copies " + std::to_string(st.tuvo.copies), false);
          return 6;
        case 0x02: {
          const size_t end = s.find("@end", 5);
          if (end == std::string_view::npos || end + 4 > 5 + kMaxTemplate) {
            if (s.size() < 5 + kMaxTemplate) return 0;
            flushUnknown();
            ++r_.refused;
            note("Model Tuvo template without @end in " + std::to_string(kMaxTemplate) + " bytes refused");
            return 5 + kMaxTemplate;
          }
          flushUnknown();
          if (!setupAllowed(s.substr(0, end + 4))) return end + 4;
          st.tuvo.templ = Bytes(s.substr(5, end + 4 - 5));
          stored("Model Tuvo template (" + std::to_string(st.tuvo.templ.size()) + " bytes)", true);
          return end + 4;
        }
        default:
          unknown(s.substr(0, 5));
          return 5;
      }
    }
    default:
      unknown(s.substr(0, 3));
      return 3;
  }
}

std::size_t Session::step(std::string_view s) {
  Printer::Engine& e = *p_.e_;
  const std::uint8_t b0 = u8(s[0]);
  // A command of n bytes: 0 until all have arrived.
  auto need = [&](size_t n) { return s.size() >= n; };
  // A command this printer knows of but does not model (n bytes).
  auto unmodelled = [&](size_t n) -> size_t {
    if (!need(n)) return 0;
    flushUnknown();
    skipNote("command not modelled", s.substr(0, n));
    return n;
  };

  if (b0 >= 0x20 && b0 != 0x7F) {
    flushUnknown();
    return textRun(s);
  }
  switch (b0) {
    case 0x0A:
      flushUnknown();
      e.printLine();
      return 1;
    case 0x0D:  // CR ends nothing: LF prints the line
      flushUnknown();
      return 1;
    case 0x1B: {  // ESC
      if (!need(2)) return 0;
      const std::uint8_t c = u8(s[1]);
      switch (c) {
        case '@':
          flushUnknown();
          e.init();
          return 2;
        case '2':
          flushUnknown();
          e.spacing = kDefaultSpacing;
          return 2;
        case 'i':
        case 'm':
          flushUnknown();
          e.cut(c == 'm', 0);
          return 2;
        case 'a':
        case '!':
        case '3':
        case 'd':
        case 'K':
        case 'e': {
          if (!need(3)) return 0;
          flushUnknown();
          const int n = u8(s[2]);
          if (c == 'a') {
            if (n <= 2 || (n >= '0' && n <= '2'))
              e.align = n % 0x30;
            else
              skipNote("ESC a with a bad parameter", s.substr(0, 3));
          } else if (c == '!') {
            e.bold = n & 0x08;
            e.sizeW = (n & 0x20) ? 2 : 1;
            e.sizeH = (n & 0x10) ? 2 : 1;
          } else if (c == '3') {
            e.spacing = n;
          } else if (c == 'd') {
            e.flushLine();
            e.advance(n * e.spacing);
          } else if (c == 'K') {
            e.reverse(n);
          } else {
            // ESC e counts in quarter millimetres, 2 dots at 8 dots per mm.
            e.reverse(2 * n);
          }
          return 3;
        }
        case 'N': {
          // 1B 4E n m: the set-up command Model Sira receives before its table.
          if (!need(4)) return 0;
          flushUnknown();
          if (!setupAllowed(s.substr(0, 4))) return 4;
          p_.s_.sira.setupN = u8(s[2]);
          p_.s_.sira.setupM = u8(s[3]);
          stored("Model Sira set-up " + hexBytes(s.substr(0, 4)), false);
          return 4;
        }
        case ' ':
        case '-':
        case 'E':
        case 'G':
        case 'J':
        case 'M':
        case 'R':
        case 'U':
        case 'V':
        case 't':
        case '{':
        case '=':
          return unmodelled(3);
        case 'c':
          return unmodelled(4);
        case 'p':
          return unmodelled(5);
        default:
          unknown(s.substr(0, 2));
          return 2;
      }
    }
    case 0x1D: {  // GS
      if (!need(2)) return 0;
      const std::uint8_t c = u8(s[1]);
      switch (c) {
        case '!': {
          if (!need(3)) return 0;
          flushUnknown();
          const int n = u8(s[2]);
          if ((n >> 4) <= 7 && (n & 15) <= 7) {
            e.sizeW = (n >> 4) + 1;
            e.sizeH = (n & 15) + 1;
          } else {
            skipNote("GS ! with a size above 8", s.substr(0, 3));
          }
          return 3;
        }
        case 'V': {
          if (!need(3)) return 0;
          const int m = u8(s[2]);
          if (m == 0 || m == 1 || m == 48 || m == 49) {
            flushUnknown();
            e.cut(m & 1, 0);
            return 3;
          }
          if (m == 65 || m == 66) {
            if (!need(4)) return 0;
            flushUnknown();
            e.cut(m == 66, kCutterFeed + u8(s[3]));
            return 4;
          }
          unknown(s.substr(0, 3));
          return 3;
        }
        case 'B':
        case 'H':
        case 'h':
        case 'w':
        case 'f':
        case 'a':
        case 'I':
        case 'r':
          return unmodelled(3);
        case 'L':
        case 'W':
          return unmodelled(4);
        default:
          unknown(s.substr(0, 2));
          return 2;
      }
    }
    case 0x1C: {  // FS
      if (!need(2)) return 0;
      const std::uint8_t c = u8(s[1]);
      if (c == 'p') {
        if (!need(4)) return 0;
        flushUnknown();
        e.image(u8(s[2]), u8(s[3]));
        return 4;
      }
      if (c == 'q') {
        if (!need(3)) return 0;
        flushUnknown();
        return nvDefine(s);
      }
      if (c == '.' || c == '&') return unmodelled(2);
      unknown(s.substr(0, 2));
      return 2;
    }
    case 0x1F:
      return vendor(s);
    case 0x10:  // DLE EOT / DLE ENQ: status requests, not answered
      if (need(2) && (u8(s[1]) == 0x04 || u8(s[1]) == 0x05)) return unmodelled(3);
      if (!need(2)) return 0;
      unknown(s.substr(0, 1));
      return 1;
    default:
      unknown(s.substr(0, 1));
      return 1;
  }
}

std::string transcriptText(const Slip& s, const std::string& name) {
  char when[64];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", s.printed.year, s.printed.month, s.printed.day,
                s.printed.hour, s.printed.minute, s.printed.second);
  std::string out = "slip " + name + "\n";
  out += "printed " + std::string(when) + "\n";
  out += "cut by " + s.source + "\n";
  if (!s.number.empty()) out += "number " + s.number + "\n";
  out += "paper " + std::to_string(s.paper.W) + "x" + std::to_string(s.paper.H) + " dots\n\n";
  for (const std::string& line : s.entries) out += line + "\n";
  return out;
}

}  // namespace qv::printer
