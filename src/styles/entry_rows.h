#pragma once
// The rows of an entry list in their order, each entry held on its own: a
// row put in or taken out at any index costs O(log n) however long the list,
// and a row's entry keeps its address while the row exists.
#include <cstdint>
#include <memory>
#include <vector>

#include "styles/style_values.h"

namespace quillora {

class EntryRows {
 public:
  int size() const { return size(root_); }
  const StyleEntry& at(int row) const { return *entries_[static_cast<std::size_t>(idAt(row))]; }
  StyleEntry& at(int row) { return *entries_[static_cast<std::size_t>(idAt(row))]; }

  void assign(std::vector<StyleEntry> entries);
  // Before the row at `row`; `row` == size() appends.
  void insert(int row, StyleEntry entry);
  void erase(int first, int count);

  // Every entry in row order, in O(n) for the whole walk.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    std::vector<int> path;
    for (int id = root_; id != -1 || !path.empty();) {
      for (; id != -1; id = nodes_[static_cast<std::size_t>(id)].left) path.push_back(id);
      id = path.back();
      path.pop_back();
      visit(static_cast<const StyleEntry&>(*entries_[static_cast<std::size_t>(id)]));
      id = nodes_[static_cast<std::size_t>(id)].right;
    }
  }

 private:
  // A treap ordered by position alone: a node's place is the size of what
  // stands left of it on the way down.
  struct Node {
    int left = -1, right = -1;
    int size = 1;
    std::uint32_t priority = 0;
  };

  int size(int id) const { return id == -1 ? 0 : nodes_[static_cast<std::size_t>(id)].size; }
  int idAt(int row) const;
  int newNode(StyleEntry&& entry);
  void release(int id);  // the subtree's nodes and entries
  void pull(int id);
  void split(int id, int count, int& left, int& right);
  int merge(int left, int right);
  int build(int first, int last);  // over nodes first..last, already made in order

  std::vector<Node> nodes_;
  std::vector<std::unique_ptr<StyleEntry>> entries_;  // by node
  std::vector<int> free_;
  int root_ = -1;
  std::uint64_t seed_ = 0x2545F4914F6CDD1Dull;
};

}  // namespace quillora
