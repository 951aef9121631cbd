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

#include "styles/position_tree.h"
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

  int rowCount() const { return list_.size(); }
  int shownCount() const { return shown_.size(); }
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
  int newId(const StyleEntry* entry);
  bool before(int a, int b) const;  // in the shown order
  void showAt(int id, int place);
  void hideId(int id);
  void sortShown(std::vector<int>& ids) const;

  // Nodes are row ids, which stay with their row while others come and go.
  PositionTree list_;   // every row, in the list's order; the shown ones counted
  PositionTree shown_;  // the shown rows, in the shown order
  std::vector<const StyleEntry*> entries_;  // by id
  std::vector<int> free_;
  Compare compare_;
};

}  // namespace quillora
