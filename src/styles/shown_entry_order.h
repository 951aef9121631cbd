#pragma once
// Which rows of an entry list are shown, and in what order: every row in the
// list's order, and the shown ones in an order of their own (the list's, or
// sorted, equal entries keeping the list's order). Two balanced trees over the
// same rows hold both orders, so that adding, removing, showing or hiding one
// row costs O(log n) however long the list, and so does finding a row in
// either order.
#include <cstdint>
#include <functional>
#include <vector>

#include "styles/style_values.h"

namespace quillora {

class ShownEntryOrder {
 public:
  // Negative, 0 or positive as a sorts before, with or after b; empty: the list's order.
  using Compare = std::function<int(const StyleEntry& a, const StyleEntry& b)>;

  // The rows anew, in the list's order: each entry's address (which must stay
  // valid while its row does) and whether it shows.
  void reset(std::vector<const StyleEntry*> rows, const std::vector<bool>& shown, Compare compare);
  // Puts the shown rows in a new order; O(n log n).
  void setCompare(Compare compare);

  int rowCount() const { return list_.root == -1 ? 0 : list_.links[list_.root].size; }
  int shownCount() const { return shown_.root == -1 ? 0 : shown_.links[shown_.root].size; }
  // The row that shows at a place, -1 when none does.
  int row(int shownPlace) const;
  // Where a row shows, -1 when it is hidden or does not exist.
  int shownPlace(int row) const;
  bool isShown(int row) const { return shownPlace(row) != -1; }

  // A new row at that index, hidden; the rows from there on move down by one.
  void insert(int row, const StyleEntry* entry);
  void remove(int row);
  // Where a hidden row would show among the shown ones.
  int placeFor(int row) const;
  void show(int row);
  void hide(int row);
  // Where a shown row whose entry has changed belongs among the others now;
  // it stays where it is until it is hidden and shown again.
  int placeAfterChange(int row);

 private:
  struct Link {
    int left = -1, right = -1, parent = -1;
    int size = 0;
    int weight = 0;  // shown rows in the subtree (list order only)
  };
  // A treap ordered by position alone; nodes are row ids, which stay with
  // their row while others come and go.
  struct Tree {
    std::vector<Link> links;
    int root = -1;
  };

  int newId(const StyleEntry* entry);
  static int size(const Tree& tree, int id) { return id == -1 ? 0 : tree.links[id].size; }
  static int idAt(const Tree& tree, int position);
  static int position(const Tree& tree, int id);
  int shownBefore(int id) const;  // shown rows before it in the list
  void pull(Tree& tree, int id);
  void pullUp(Tree& tree, int id);
  void split(Tree& tree, int root, int count, int& left, int& right);
  int merge(Tree& tree, int left, int right);
  void insertAt(Tree& tree, int position, int id);
  void erase(Tree& tree, int id);
  int build(Tree& tree, const std::vector<int>& ids);
  int pullAll(Tree& tree, int id);
  void shownIdsInListOrder(int id, std::vector<int>& out) const;
  bool before(int a, int b) const;  // in the shown order
  void showAt(int id, int place);
  void hideId(int id);
  void sortShown(std::vector<int>& ids) const;
  std::uint32_t nextPriority();

  Tree list_;   // every row, in the list's order
  Tree shown_;  // the shown rows, in the shown order
  std::vector<const StyleEntry*> entries_;  // by id
  std::vector<bool> isShown_;               // by id
  std::vector<std::uint32_t> priorities_;   // by id, random, shared by both trees
  std::vector<int> free_;
  Compare compare_;
  std::uint64_t seed_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace quillora
