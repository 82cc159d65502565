#pragma once
// The window's drop-down lists of the settings' choices, free of Windows:
// which item shows a setting, and which setting an item stands for.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "settings/choices.h"

namespace qv {

// A list whose items are a choice's numbers 0..last in order (print kind,
// encoding, QR place, date, number size, pull-back): the item that shows a
// setting is its number clamped to the items, so a number the file holds
// beyond them shows the nearest item.
template <class E>
constexpr int itemOf(E setting, E last) {
  return static_cast<int>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(setting), 0, static_cast<std::int64_t>(last)));
}

// The setting an item stands for, the item clamped to the list (−1, no
// selection, is the first).
template <class E>
constexpr E choiceAt(int item, E last) {
  return E{std::clamp<std::int64_t>(item, 0, static_cast<std::int64_t>(last))};
}

// The link list: item 0 the print queue, item 1 the LAN.
constexpr int linkItem(Link l) { return l == Link::Tcp ? 1 : 0; }
constexpr Link linkAt(int item) { return item == 1 ? Link::Tcp : Link::Spool; }

// The model list: item 0 "— Chọn model máy in —", then the models in the
// order of Model.
inline constexpr int kNoModelItem = 0;
constexpr int modelItem(Model m) { return itemOf(m, Model::Tuvo) + 1; }

// The item that shows the settings' model: kNoModelItem until a model has
// been chosen, else modelItem(Brand), a number beyond the models clamped
// to them (−1 shows Model Pelo, 5 Model Tuvo).
constexpr int modelItemOf(bool modelSet, Model brand) { return modelSet ? modelItem(brand) : kNoModelItem; }

// The model an item stands for: nothing for kNoModelItem and no selection
// (−1); an item past the list Model Tuvo.
constexpr std::optional<Model> modelAtItem(int item) {
  if (item <= kNoModelItem) return std::nullopt;
  return choiceAt(item - 1, Model::Tuvo);
}

}  // namespace qv
