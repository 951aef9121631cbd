#pragma once
// The rows of an entry list in their order, each entry held on its own: a
// row put in or taken out at any index costs O(log n) however long the list,
// and a row's entry keeps its address while the row exists.
#include <memory>
#include <vector>

#include "styles/position_tree.h"
#include "styles/style_values.h"

namespace quillora {

class EntryRows {
 public:
  int size() const { return tree_.size(); }
  const StyleEntry& at(int row) const { return *entries_[static_cast<std::size_t>(tree_.idAt(row))]; }
  StyleEntry& at(int row) { return *entries_[static_cast<std::size_t>(tree_.idAt(row))]; }

  void assign(std::vector<StyleEntry> entries);
  // Before the row at `row`; `row` == size() appends.
  void insert(int row, StyleEntry entry);
  void erase(int first, int count);

  // Every entry in row order, in O(n) for the whole walk.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    tree_.forEach([&](int id) { visit(static_cast<const StyleEntry&>(*entries_[static_cast<std::size_t>(id)])); });
  }

 private:
  PositionTree tree_;  // nodes are ids into entries_
  std::vector<std::unique_ptr<StyleEntry>> entries_;  // by id
  std::vector<int> free_;
};

}  // namespace quillora
