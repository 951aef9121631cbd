/*
 * Translates between list rows and shown places by way of stable row ids: an index is looked up in
 * one tree for its id, and that id's position is then read from the other. An id is counted in
 * list_ exactly while it stands in shown_, so single changes go through showAt and hideId, which
 * update both. Sorted searches rely on shown_ agreeing with compare_ as the entries read now.
 */
#include "styles/shown_entry_order.h"

#include <algorithm>

namespace quillora {

void ShownEntryOrder::reset(std::vector<const StyleEntry*> rows, const std::vector<bool>& shown, Compare compare) {
  compare_ = std::move(compare);
  entries_ = std::move(rows);
  // Ids are numbered afresh from 0, so a leftover free id could be handed out while a row holds
  // it.
  free_.clear();
  std::vector<int> ids(entries_.size()), shownIds;
  for (std::size_t id = 0; id < entries_.size(); ++id) {
    ids[id] = static_cast<int>(id);
    if (id < shown.size() && shown[id]) shownIds.push_back(static_cast<int>(id));
  }
  list_.build(ids, shown);
  sortShown(shownIds);
  shown_.build(shownIds);
}

void ShownEntryOrder::setCompare(Compare compare) {
  compare_ = std::move(compare);
  std::vector<int> ids;
  ids.reserve(static_cast<std::size_t>(shownCount()));
  // Walking list_ rather than shown_ drops the old sorting, so ties and an empty compare fall back
  // to list order.
  list_.forEach([&](int id) {
    if (list_.counted(id)) ids.push_back(id);
  });
  sortShown(ids);
  shown_.build(ids);
}

void ShownEntryOrder::sortShown(std::vector<int>& ids) const {
  // The ids come in the list's order, which a stable sort keeps for equal entries.
  if (compare_)
    std::stable_sort(ids.begin(), ids.end(), [this](int a, int b) {
      return compare_(*entries_[static_cast<std::size_t>(a)], *entries_[static_cast<std::size_t>(b)]) < 0;
    });
}

int ShownEntryOrder::row(int shownPlace) const {
  if (shownPlace < 0 || shownPlace >= shownCount()) return -1;
  return list_.position(shown_.idAt(shownPlace));
}

int ShownEntryOrder::shownPlace(int row) const {
  if (row < 0 || row >= rowCount()) return -1;
  const int id = list_.idAt(row);
  return list_.counted(id) ? shown_.position(id) : -1;
}

void ShownEntryOrder::insert(int row, const StyleEntry* entry) {
  list_.insertAt(std::clamp(row, 0, rowCount()), newId(entry));
}

void ShownEntryOrder::remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  const int id = list_.idAt(row);
  // Must come before the id is freed, or shown_ would keep an id whose entry is null.
  if (list_.counted(id)) hideId(id);
  list_.erase(id);
  entries_[static_cast<std::size_t>(id)] = nullptr;
  free_.push_back(id);
}

int ShownEntryOrder::placeFor(int row) const {
  const int id = list_.idAt(row);
  // With rows 0, 2 and 5 shown, row 4 gets place 2.
  if (!compare_) return list_.countedBefore(id);
  return shown_.placeWhere([&](int at) { return before(id, at); });
}

void ShownEntryOrder::show(int row) {
  if (row < 0 || row >= rowCount() || isShown(row)) return;
  showAt(list_.idAt(row), placeFor(row));
}

void ShownEntryOrder::hide(int row) {
  if (isShown(row)) hideId(list_.idAt(row));
}

int ShownEntryOrder::placeAfterChange(int row) {
  const int place = shownPlace(row);
  if (place == -1 || !compare_) return place;
  const int id = list_.idAt(row);
  // The changed entry may break the sorting placeFor searches by, so it steps out first. If values
  // 1, 2, 3 become 9, 2, 3, the first row's answer is 2, counted without itself.
  hideId(id);
  const int wanted = placeFor(row);
  showAt(id, place);
  return wanted;
}

bool ShownEntryOrder::before(int a, int b) const {
  const int order = compare_(*entries_[static_cast<std::size_t>(a)], *entries_[static_cast<std::size_t>(b)]);
  // Ties go by list position, as in sortShown; ids are reused and say nothing of order.
  return order != 0 ? order < 0 : list_.position(a) < list_.position(b);
}

void ShownEntryOrder::showAt(int id, int place) {
  shown_.insertAt(place, id);
  list_.setCounted(id, true);
}

void ShownEntryOrder::hideId(int id) {
  shown_.erase(id);
  list_.setCounted(id, false);
}

int ShownEntryOrder::newId(const StyleEntry* entry) {
  int id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<int>(entries_.size());
    entries_.push_back(nullptr);
  }
  entries_[static_cast<std::size_t>(id)] = entry;
  return id;
}

}  // namespace quillora
