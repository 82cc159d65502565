/*
 * Holds the codecs too long to define inline and the row lookup of the form's Fields: list labels,
 * trimmed, whole-number and point-size boxes, and the model list's Field. A text that is refused
 * (blank where kept, not a number, below the least, out of the point range) returns without
 * writing, so the setting keeps its old value.
 */
#include "ui/form_fields.h"

#include "text/words.h"
#include "ui/form_rules.h"

namespace qv {

std::vector<std::string> StepList::labels(const std::string& suffix) const {
  std::vector<std::string> v;
  for (int i = 0; i < count; ++i) v.push_back(std::to_string(valueAt(i)) + suffix);
  return v;
}

void Trimmed::take(std::string& v, const Shown& s) const {
  std::string t(trimSpace(s.text));
  // With keptIfBlank, a box of "   " trims to "" and the setting stays as it was; otherwise the
  // empty text is stored.
  if (!t.empty() || !keptIfBlank) v = std::move(t);
}

void Whole::take(std::int64_t& v, const Shown& s) const {
  // Text that does not parse, or a number below least (for example "-3" with least 0), writes
  // nothing.
  if (const std::optional<std::int64_t> n = parseWhole(s.text); n && *n >= least) v = *n;
}

Shown Points::show(double v) const { return shownText(fmtPt(v)); }

void Points::take(double& v, const Shown& s) const {
  if (const std::optional<double> pt = parsePt(s.text)) v = *pt;
}

namespace {

template <class C>
auto* lineIn(C& c, int row) {
  // Typed like &c.Label, so a const Config gives const Line* and a plain one Line*, and both
  // returns deduce to the same type.
  decltype(&c.Label) none = nullptr;
  if (row == 4) return &c.Label;
  if (row < 0 || row > 3 || static_cast<std::size_t>(row) >= c.Lines.size()) return none;
  return &c.Lines[static_cast<std::size_t>(row)];
}

}  // namespace

const Line* lineOfRow(const Config& c, int row) { return lineIn(c, row); }
Line* lineOfRow(Config& c, int row) { return lineIn(c, row); }

Field modelField() {
  return {Holds::Item, modelItem(Model::Tuvo) + 1,
          [](const Config& c) -> std::optional<Shown> { return shownItem(modelItemOf(c.ModelSet, c.Brand)); },
          [](Config& c, const Shown& s) {
            if (const std::optional<Model> m = modelAtItem(s.item)) {
              c.Brand = *m;
              c.ModelSet = true;
            }
          }};
}

}  // namespace qv
