#pragma once
// A treap ordered by position alone, over ids its owner hands out: a node's
// place is the size of what stands left of it. Putting an id in or taking it
// out at any place, finding the id at a place and the place of an id all cost
// O(log n). A node may also be counted, and the counted nodes before an id
// are found in O(log n) too (the shown rows before a row, say).
#include <cstdint>
#include <vector>

namespace quillora {

class PositionTree {
 public:
  int size() const { return sizeOf(root_); }
  // The id at a place, -1 outside the tree.
  int idAt(int position) const;
  int position(int id) const;
  // Counted ids before this one, in the tree's order.
  int countedBefore(int id) const;
  bool counted(int id) const { return links_[static_cast<std::size_t>(id)].counted; }
  void setCounted(int id, bool counted);

  // An id not in the tree, put before the one at `position` (size() appends).
  void insertAt(int position, int id);
  void erase(int id);
  // Takes out the ids at [first, first + count) and gives them back in order.
  std::vector<int> eraseRange(int first, int count);
  // The tree anew: these ids in this order, `counted` by id where given.
  void build(const std::vector<int>& ids, const std::vector<bool>& counted = {});

  // The place where `after(id)` turns true, for a test that is false for the
  // ids before some place and true from there on.
  template <typename After>
  int placeWhere(After&& after) const {
    int place = 0;
    for (int at = root_; at != -1;) {
      const Link& link = links_[static_cast<std::size_t>(at)];
      if (after(at)) {
        at = link.left;
      } else {
        place += sizeOf(link.left) + 1;
        at = link.right;
      }
    }
    return place;
  }

  // Every id in order, in O(n) for the whole walk.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    std::vector<int> path;
    for (int id = root_; id != -1 || !path.empty();) {
      for (; id != -1; id = links_[static_cast<std::size_t>(id)].left) path.push_back(id);
      id = path.back();
      path.pop_back();
      visit(id);
      id = links_[static_cast<std::size_t>(id)].right;
    }
  }

 private:
  struct Link {
    int left = -1, right = -1, parent = -1;
    int size = 0;
    int weight = 0;  // counted nodes in the subtree
    std::uint32_t priority = 0;
    bool counted = false;
  };

  int sizeOf(int id) const { return id == -1 ? 0 : links_[static_cast<std::size_t>(id)].size; }
  int weightOf(int id) const { return id == -1 ? 0 : links_[static_cast<std::size_t>(id)].weight; }
  Link& fresh(int id, bool counted);
  void pull(int id);
  void pullUp(int id);
  void setParent(int child, int parent);
  void split(int root, int count, int& left, int& right);
  int merge(int left, int right);
  std::uint32_t nextPriority();

  std::vector<Link> links_;  // by id
  int root_ = -1;
  std::uint64_t seed_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace quillora
