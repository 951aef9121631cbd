/*
 * Holds each entry behind its own pointer in a slot numbered by id, while tree_ keeps the ids in
 * row order, so inserting or erasing rows moves no entry in memory.
 */
#include "styles/entry_rows.h"

#include <utility>

namespace quillora {

void EntryRows::assign(std::vector<StyleEntry> entries) {
  entries_.clear();
  free_.clear();
  entries_.reserve(entries.size());
  std::vector<int> ids;
  ids.reserve(entries.size());
  for (StyleEntry& entry : entries) {
    ids.push_back(static_cast<int>(entries_.size()));
    entries_.push_back(std::make_unique<StyleEntry>(std::move(entry)));
  }
  tree_.build(ids);
}

void EntryRows::insert(int row, StyleEntry entry) {
  int id;
  // The slot freed last is used again first; entries_ grows only when no freed slot is left.
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<int>(entries_.size());
    entries_.emplace_back();
  }
  entries_[static_cast<std::size_t>(id)] = std::make_unique<StyleEntry>(std::move(entry));
  tree_.insertAt(row, id);
}

void EntryRows::erase(int first, int count) {
  for (int id : tree_.eraseRange(first, count)) {
    entries_[static_cast<std::size_t>(id)].reset();
    free_.push_back(id);
  }
}

}  // namespace quillora
