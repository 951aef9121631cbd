/*
 * Keeps a sequence of ids in a treap, a binary tree ordered by position and balanced by
 * pseudo-random priorities. An id is also its node's index in links_, and no position is stored:
 * it follows from subtree sizes, while weights do the same for counted nodes. Edits cut the tree
 * with split and rejoin it with merge, which refresh the sums along the way. Parent links serve
 * the walks upward, so the root's parent has to be -1.
 */
#include "styles/position_tree.h"

namespace quillora {

int PositionTree::idAt(int position) const {
  int at = root_;
  while (at != -1) {
    const Link& link = links_[static_cast<std::size_t>(at)];
    const int left = sizeOf(link.left);
    if (position < left) {
      at = link.left;
    } else if (position == left) {
      return at;
    } else {
      // Going right skips the left subtree and this node: position 5 with 3 nodes on the left
      // becomes position 1 in the right subtree.
      position -= left + 1;
      at = link.right;
    }
  }
  return -1;
}

// Climbs from the node to the root. Arriving from a right child means the parent and its left
// subtree stand before the node; arriving from a left child adds nothing. The id must be in the
// tree, as nothing checks it.
int PositionTree::position(int id) const {
  int place = sizeOf(links_[static_cast<std::size_t>(id)].left);
  for (int at = id, up = links_[static_cast<std::size_t>(id)].parent; up != -1;
       at = up, up = links_[static_cast<std::size_t>(up)].parent) {
    const Link& parent = links_[static_cast<std::size_t>(up)];
    if (parent.right == at) place += sizeOf(parent.left) + 1;
  }
  return place;
}

// The same climb as position, summing weights; the node's own mark is not included.
int PositionTree::countedBefore(int id) const {
  int count = weightOf(links_[static_cast<std::size_t>(id)].left);
  for (int at = id, up = links_[static_cast<std::size_t>(id)].parent; up != -1;
       at = up, up = links_[static_cast<std::size_t>(up)].parent) {
    const Link& parent = links_[static_cast<std::size_t>(up)];
    if (parent.right == at) count += weightOf(parent.left) + (parent.counted ? 1 : 0);
  }
  return count;
}

void PositionTree::setCounted(int id, bool counted) {
  links_[static_cast<std::size_t>(id)].counted = counted;
  // The node's mark enters the sums of itself and its ancestors alone, so no other node needs
  // refreshing.
  pullUp(id);
}

// Growing links_ can move its storage, so a Link reference obtained earlier must not be used after
// this call.
PositionTree::Link& PositionTree::fresh(int id, bool counted) {
  if (static_cast<std::size_t>(id) >= links_.size()) links_.resize(static_cast<std::size_t>(id) + 1);
  Link& link = links_[static_cast<std::size_t>(id)];
  link = Link{};
  link.priority = nextPriority();
  link.counted = counted;
  pull(id);
  return link;
}

// The new node ends up with position nodes before it; a position past the end appends. It starts
// uncounted, so a mark has to be set afterwards.
void PositionTree::insertAt(int position, int id) {
  fresh(id, false);
  int left, right;
  split(root_, position, left, right);
  root_ = merge(merge(left, id), right);
  setParent(root_, -1);
}

void PositionTree::erase(int id) {
  const Link link = links_[static_cast<std::size_t>(id)];
  // The children's priorities are below the node's, so their merge takes its place.
  const int joined = merge(link.left, link.right);
  setParent(joined, link.parent);
  if (link.parent == -1) {
    root_ = joined;
  } else {
    Link& parent = links_[static_cast<std::size_t>(link.parent)];
    (parent.left == id ? parent.left : parent.right) = joined;
    // The ancestors' sums still include the erased node until this runs, and it must come after
    // the child link is replaced.
    pullUp(link.parent);
  }
  links_[static_cast<std::size_t>(id)] = Link{};
}

std::vector<int> PositionTree::eraseRange(int first, int count) {
  int left, middle, taken, right;
  // With ten nodes, first 2 and count 3, the cuts leave 2 nodes in left, 3 in taken and 5 in
  // right.
  split(root_, first, left, middle);
  split(middle, count, taken, right);
  std::vector<int> ids;
  std::vector<int> path;
  // An in-order walk with its own stack, so the ids come back in the order of their positions.
  for (int id = taken; id != -1 || !path.empty();) {
    for (; id != -1; id = links_[static_cast<std::size_t>(id)].left) path.push_back(id);
    id = path.back();
    path.pop_back();
    ids.push_back(id);
    id = links_[static_cast<std::size_t>(id)].right;
  }
  // Links are reset only after the walk, which still reads them.
  for (int id : ids) links_[static_cast<std::size_t>(id)] = Link{};
  root_ = merge(left, right);
  setParent(root_, -1);
  return ids;
}

void PositionTree::build(const std::vector<int>& ids, const std::vector<bool>& counted) {
  // A treap from ids in order in one pass: the right spine on a stack.
  std::vector<int> spine;
  for (int id : ids) {
    Link& link = fresh(id, static_cast<std::size_t>(id) < counted.size() && counted[static_cast<std::size_t>(id)]);
    int last = -1;
    // Nodes of lower priority leave the spine, and the last one popped, the highest of them,
    // becomes the new node's left child. With priorities 5, 3, 8, the 3 hangs right of the 5, then
    // the 8 pops both and takes the 5 as its left child.
    while (!spine.empty() && links_[static_cast<std::size_t>(spine.back())].priority < link.priority) {
      last = spine.back();
      spine.pop_back();
    }
    link.left = last;
    setParent(last, id);
    if (!spine.empty()) {
      links_[static_cast<std::size_t>(spine.back())].right = id;
      link.parent = spine.back();
    }
    spine.push_back(id);
  }
  // The bottom of the spine was never popped by a higher priority, so it is the root.
  root_ = spine.empty() ? -1 : spine.front();
  // Children before parents: the reverse of an order where each parent comes first.
  std::vector<int> order, pending;
  if (root_ != -1) pending.push_back(root_);
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    order.push_back(at);
    for (int child : {links_[static_cast<std::size_t>(at)].left, links_[static_cast<std::size_t>(at)].right})
      if (child != -1) pending.push_back(child);
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) pull(*it);
}

// Right only if both children's sums are already right, hence the bottom-up order of its callers.
void PositionTree::pull(int id) {
  Link& link = links_[static_cast<std::size_t>(id)];
  link.size = 1 + sizeOf(link.left) + sizeOf(link.right);
  link.weight = (link.counted ? 1 : 0) + weightOf(link.left) + weightOf(link.right);
}

void PositionTree::pullUp(int id) {
  for (int at = id; at != -1; at = links_[static_cast<std::size_t>(at)].parent) pull(at);
}

void PositionTree::setParent(int child, int parent) {
  if (child != -1) links_[static_cast<std::size_t>(child)].parent = parent;
}

// Puts the first count nodes in left and the rest in right, keeping their order. If the left
// subtree holds 3 nodes and count is 5, the root and that subtree go left and 1 more node is taken
// from the right subtree.
void PositionTree::split(int root, int count, int& left, int& right) {
  if (root == -1) {
    left = right = -1;
    return;
  }
  Link& link = links_[static_cast<std::size_t>(root)];
  int a, b;
  if (count <= sizeOf(link.left)) {
    split(link.left, count, a, b);
    links_[static_cast<std::size_t>(root)].left = b;
    setParent(b, root);
    left = a;
    right = root;
  } else {
    split(link.right, count - sizeOf(link.left) - 1, a, b);
    links_[static_cast<std::size_t>(root)].right = a;
    setParent(a, root);
    left = root;
    right = b;
  }
  pull(root);
  // Both halves are now roots of their own; a caller higher in the recursion reattaches the one it
  // keeps below its node.
  setParent(left, -1);
  setParent(right, -1);
}

// All of left must stand before all of right. The higher priority becomes the root, and the
// result's own parent link is left for the caller to set.
int PositionTree::merge(int left, int right) {
  if (left == -1) return right;
  if (right == -1) return left;
  if (links_[static_cast<std::size_t>(left)].priority > links_[static_cast<std::size_t>(right)].priority) {
    const int child = merge(links_[static_cast<std::size_t>(left)].right, right);
    links_[static_cast<std::size_t>(left)].right = child;
    setParent(child, left);
    pull(left);
    return left;
  }
  const int child = merge(left, links_[static_cast<std::size_t>(right)].left);
  links_[static_cast<std::size_t>(right)].left = child;
  setParent(child, right);
  pull(right);
  return right;
}

// splitmix64: cheap, and the same trees for the same rows every time.
std::uint32_t PositionTree::nextPriority() {
  // The seed advances by a fixed step per call; unsigned overflow wraps, and the low 32 bits of
  // the mixed value are returned.
  std::uint64_t z = (seed_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>(z ^ (z >> 31));
}

}  // namespace quillora
