#pragma once
// How the form's controls show the settings and read them back, free of
// Windows. Every control that edits a setting has a Field: one member of the
// settings record (or of one of its lines) and a small codec between that
// member's values and what the control holds, a list's item, a box's text or
// a check box's tick. The window's control table gives each such control its
// Field, and the form is written and read by going over the table.
//
// Bad input never raises a message: an item outside a list reads as the
// nearest item, and a typed value that does not parse or is out of range
// leaves the setting as it was (while the box keeps showing what was typed).
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/config.h"
#include "ui/choice_lists.h"

namespace qv {

// What a control holds.
enum class Holds {
  Item,  // a drop-down list: the selected item
  Text,  // a box: its text
  Tick,  // a check box: ticked or not
};

// The value of a control; only the member its kind holds counts.
struct Shown {
  int item = -1;  // −1: no item selected
  std::string text{};
  bool ticked = false;
  bool operator==(const Shown&) const = default;
};

inline Shown shownItem(int item) { return {.item = item}; }
inline Shown shownText(std::string text) { return {.text = std::move(text)}; }
inline Shown shownTick(bool ticked) { return {.ticked = ticked}; }

// Codecs: each says what it holds, how many list items it covers (lists
// only), what a control shows for a value (show) and what a control's value
// makes of the setting (take: the setting is left as it was when the value
// is refused).

// A list whose item i stands for first + step·i, count items. A value
// between two items shows the lower one; a value outside the items shows
// the nearest item, or none when `nearest` is false. No item (−1) or an item
// past the list reads as the nearest item.
struct StepList {
  static constexpr Holds holds = Holds::Item;
  std::int64_t first = 0;
  std::int64_t step = 1;
  int count = 1;
  bool nearest = true;

  constexpr int items() const { return count; }
  constexpr std::int64_t last() const { return first + step * (count - 1); }
  constexpr std::int64_t valueAt(int item) const { return first + step * std::clamp(item, 0, count - 1); }
  constexpr int itemFor(std::int64_t v) const {
    if (!nearest && (v < first || v > last())) return -1;
    return static_cast<int>(std::clamp<std::int64_t>((v - first) / step, 0, count - 1));
  }
  Shown show(std::int64_t v) const { return shownItem(itemFor(v)); }
  void take(std::int64_t& v, const Shown& s) const { v = valueAt(s.item); }
  // The items' texts: each value followed by suffix ("20%", "2 mm").
  std::vector<std::string> labels(const std::string& suffix = "") const;
};

// A list of a choice's values 0..last in order (itemOf / choiceAt).
template <class E>
struct Choice {
  static constexpr Holds holds = Holds::Item;
  E lastValue{};

  constexpr int items() const { return static_cast<int>(lastValue) + 1; }
  Shown show(E v) const { return shownItem(itemOf(v, lastValue)); }
  void take(E& v, const Shown& s) const { v = choiceAt(s.item, lastValue); }
};

// A list of N values in item order. A value not among them shows the first
// item; no item, or an item past the list, reads as `none`.
template <class T, std::size_t N>
struct Listed {
  static constexpr Holds holds = Holds::Item;
  std::array<T, N> values{};
  T none{};

  constexpr int items() const { return static_cast<int>(N); }
  Shown show(const T& v) const {
    const auto at = std::find(values.begin(), values.end(), v);
    return shownItem(at == values.end() ? 0 : static_cast<int>(at - values.begin()));
  }
  void take(T& v, const Shown& s) const {
    v = s.item >= 0 && s.item < items() ? values[static_cast<std::size_t>(s.item)] : none;
  }
};

// A box whose text is the setting as typed.
struct Typed {
  static constexpr Holds holds = Holds::Text;
  constexpr int items() const { return 0; }
  Shown show(const std::string& v) const { return shownText(v); }
  void take(std::string& v, const Shown& s) const { v = s.text; }
};

// A box whose text is the setting with its outer white space trimmed; when
// `keptIfBlank`, a blank box leaves the setting as it was.
struct Trimmed {
  static constexpr Holds holds = Holds::Text;
  bool keptIfBlank = false;
  constexpr int items() const { return 0; }
  Shown show(const std::string& v) const { return shownText(v); }
  void take(std::string& v, const Shown& s) const;
};

// A box holding a whole number (parseWhole) of at least `least`.
struct Whole {
  static constexpr Holds holds = Holds::Text;
  std::int64_t least = 0;
  constexpr int items() const { return 0; }
  Shown show(std::int64_t v) const { return shownText(std::to_string(v)); }
  void take(std::int64_t& v, const Shown& s) const;
};

// A box holding a point size (fmtPt / parsePt).
struct Points {
  static constexpr Holds holds = Holds::Text;
  constexpr int items() const { return 0; }
  Shown show(double v) const;
  void take(double& v, const Shown& s) const;
};

// A check box.
struct Tick {
  static constexpr Holds holds = Holds::Tick;
  constexpr int items() const { return 0; }
  Shown show(bool v) const { return shownTick(v); }
  void take(bool& v, const Shown& s) const { v = s.ticked; }
};

// A control's binding to the settings. show gives what the control shows
// for a record (nothing: the record lacks the member, and the control is
// left as it is); take puts the control's value into the record.
struct Field {
  Holds holds = Holds::Text;
  int items = 0;  // a list's item count the codec covers; 0 for boxes
  std::function<std::optional<Shown>(const Config&)> show{};
  std::function<void(Config&, const Shown&)> take{};
  explicit operator bool() const { return static_cast<bool>(show); }
};

// Member `member` of the record through `codec`.
template <class V, class Codec>
Field field(V Config::*member, Codec codec) {
  return {Codec::holds, codec.items(), [=](const Config& c) -> std::optional<Shown> { return codec.show(c.*member); },
          [=](Config& c, const Shown& s) { codec.take(c.*member, s); }};
}

// The line of line-editor row 0..3 (the lines) or 4 (the label); nothing
// when the record has no such line.
const Line* lineOfRow(const Config& c, int row);
Line* lineOfRow(Config& c, int row);

// Member `member` of the line of row `row` through `codec`.
template <class V, class Codec>
Field lineField(int row, V Line::*member, Codec codec) {
  return {Codec::holds, codec.items(),
          [=](const Config& c) -> std::optional<Shown> {
            const Line* l = lineOfRow(c, row);
            if (!l) return std::nullopt;
            return codec.show(l->*member);
          },
          [=](Config& c, const Shown& s) {
            if (Line* l = lineOfRow(c, row)) codec.take(l->*member, s);
          }};
}

// The model list: "— Chọn model máy in —" until a model is chosen, then the
// models (modelItemOf); picking a model sets it and ModelSet, picking the
// first item again changes nothing (modelAtItem).
Field modelField();

}  // namespace qv
