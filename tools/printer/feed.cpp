// FEED: the ticket each model prints from what it stored, and the counter
// it moves on.
#include <algorithm>
#include <utility>

#include "base/clock.h"
#include "engine.h"

namespace qv::printer {

using detail::Engine;

namespace {

// One ticket as FEED prints it: each copy is bytes played back through a
// session that may not re-programme the printer.
struct FeedTicket {
  std::string number;
  int copies = 1;
  Bytes bytes;
  // Model Pelo: its QR text (may be empty), printed after the bytes; the
  // copy then ends with a feed and a partial cut.
  const Bytes* qr = nullptr;
};

// What ends a Model Pelo ticket, and Model Sira's fixed one: ESC d 3, GS V 66 0.
const Bytes kFeedAndCut("\x1B\x64\x03\x1D\x56\x42\x00", 7);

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

// Replaces every occurrence of what in s.
void replaceAll(std::string& s, std::string_view what, std::string_view with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

// The printers' clocks run on from the date the programme set.
Date clockDate(const Date& set, std::int64_t setDay, std::int64_t today) {
  return qv::validDate(set.year, set.month, set.day) ? dateOfDay(dayNumber(set) + (today - setDay)) : set;
}

bool ready(const Stored& s) {
  return s.numbering && ((s.model == Model::Pelo && s.pelo.set) || (s.model == Model::Sira && s.sira.set) ||
                         (s.model == Model::Tuvo && s.tuvo.set && !s.tuvo.templ.empty()));
}

FeedTicket peloTicket(const Stored& s) {
  FeedTicket t;
  t.number = s.pelo.next.empty() ? "1" : s.pelo.next;
  t.bytes = s.pelo.before + t.number + s.pelo.after;
  t.qr = &s.pelo.qr;
  return t;
}

// The fixed ticket of these printers: the text, the number large, the date.
FeedTicket siraTicket(const Stored& s, std::int64_t today) {
  FeedTicket t;
  t.number = detail::counterText(s.sira.next);
  t.copies = std::max(1, s.sira.copies);
  const std::string date = detail::dmyText(clockDate(s.sira.date, s.sira.setDay, today));
  t.bytes = Bytes("\x1B\x40\x1B\x61\x31", 5) + s.sira.text + "\n" + "\x1B\x21\x48\x1D\x21\x33" + t.number +
            "\n\x1B\x21\x40" + date + "\r\n" + kFeedAndCut;
  return t;
}

// The stored template with its counter and date filled in.
FeedTicket tuvoTicket(const Stored& s, std::int64_t today) {
  FeedTicket t;
  t.number = detail::counterText((s.tuvo.counter + 1) & 0xFFFF);
  t.copies = std::max(1, s.tuvo.copies);
  t.bytes = s.tuvo.templ;
  if (t.bytes.ends_with("@end")) t.bytes.resize(t.bytes.size() - 4);
  replaceAll(t.bytes, "@cnt", t.number);
  replaceAll(t.bytes, "@date", detail::dmyText(clockDate(s.tuvo.date, s.tuvo.setDay, today)));
  return t;
}

FeedTicket ticketOf(const Stored& s, std::int64_t today) {
  if (!s.model) return {};
  switch (*s.model) {
    case Model::Pelo:
      return peloTicket(s);
    case Model::Sira:
      return siraTicket(s, today);
    case Model::Tuvo:
      return tuvoTicket(s, today);
  }
  std::unreachable();
}

// Moves the counter of the programmed model past the ticket printed.
void advanceCounter(Stored& s, const FeedTicket& t) {
  if (s.model == Model::Pelo) s.pelo.next = nextDigits(t.number);
  if (s.model == Model::Sira) s.sira.next = (s.sira.next + 1) & 0xFFFF;
  if (s.model == Model::Tuvo) s.tuvo.counter = (s.tuvo.counter + 1) & 0xFFFF;
}

// Prints one copy: the bytes through a play-back session (programme
// commands inside them are not obeyed), then what extra the model prints.
void playCopy(Printer& p, Engine& e, const FeedTicket& t) {
  e.source = "FEED";
  e.flushLine();
  e.init();
  e.number = t.number;
  e.entry("number " + t.number);
  {
    Session s(p, "FEED", true);
    s.receive(t.bytes);
  }
  if (t.qr) {
    if (!t.qr->empty()) e.qr(*t.qr);
    Session end(p, "FEED", true);
    end.receive(kFeedAndCut);
  }
  e.number.clear();
}

}  // namespace

std::string Printer::feed() {
  Engine& e = *e_;
  const Stored& s = e.s;
  if (!ready(s)) {
    e.source = "FEED";
    e.flushLine();
    e.entry("feed 1 line (no ticket to print)");
    e.advance(e.spacing);
    if (!s.model) return "FEED: the printer is not programmed - paper fed";
    if (!s.numbering) return "FEED: numbering mode is off - paper fed";
    return std::string("FEED: no ") + modelName(s.model) + " ticket programmed - paper fed";
  }
  const FeedTicket t = ticketOf(s, detail::dayOf(e.o.clock()));
  e.lost = false;
  for (int i = 0; i < t.copies && !e.lost; ++i) playCopy(*this, e, t);
  const std::string what = std::string("FEED: ") + modelName(s.model) + " ticket " + t.number;
  if (e.lost) return what + " was not printed: its slip could not be kept; the number stays";
  advanceCounter(e.s, t);
  e.changed = true;
  return what + (t.copies > 1 ? " (" + std::to_string(t.copies) + " copies)" : "");
}

}  // namespace qv::printer
