#include "styles/shown_entry_order.h"

#include <algorithm>

namespace quillora {

void ShownEntryOrder::reset(std::vector<const StyleEntry*> rows, const std::vector<bool>& shown, Compare compare) {
  compare_ = std::move(compare);
  entries_ = std::move(rows);
  const std::size_t count = entries_.size();
  isShown_.assign(count, false);
  priorities_.resize(count);
  free_.clear();
  list_.links.assign(count, Link{});
  shown_.links.assign(count, Link{});
  std::vector<int> ids(count), shownIds;
  for (std::size_t id = 0; id < count; ++id) {
    ids[id] = static_cast<int>(id);
    priorities_[id] = nextPriority();
    if (id < shown.size() && shown[id]) {
      isShown_[id] = true;
      shownIds.push_back(static_cast<int>(id));
    }
  }
  list_.root = build(list_, ids);
  sortShown(shownIds);
  shown_.root = build(shown_, shownIds);
}

void ShownEntryOrder::setCompare(Compare compare) {
  compare_ = std::move(compare);
  std::vector<int> ids;
  ids.reserve(static_cast<std::size_t>(shownCount()));
  shownIdsInListOrder(list_.root, ids);
  for (int id : ids) shown_.links[static_cast<std::size_t>(id)] = Link{};
  sortShown(ids);
  shown_.root = build(shown_, ids);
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
  return position(list_, idAt(shown_, shownPlace));
}

int ShownEntryOrder::shownPlace(int row) const {
  if (row < 0 || row >= rowCount()) return -1;
  const int id = idAt(list_, row);
  return isShown_[static_cast<std::size_t>(id)] ? position(shown_, id) : -1;
}

void ShownEntryOrder::insert(int row, const StyleEntry* entry) {
  const int id = newId(entry);
  insertAt(list_, std::clamp(row, 0, rowCount()), id);
}

void ShownEntryOrder::remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  const int id = idAt(list_, row);
  if (isShown_[static_cast<std::size_t>(id)]) hideId(id);
  erase(list_, id);
  entries_[static_cast<std::size_t>(id)] = nullptr;
  free_.push_back(id);
}

int ShownEntryOrder::placeFor(int row) const {
  const int id = idAt(list_, row);
  if (!compare_) return shownBefore(id);
  int place = 0;
  for (int at = shown_.root; at != -1;) {
    const Link& link = shown_.links[static_cast<std::size_t>(at)];
    if (before(id, at)) {
      at = link.left;
    } else {
      place += size(shown_, link.left) + 1;
      at = link.right;
    }
  }
  return place;
}

void ShownEntryOrder::show(int row) {
  if (row < 0 || row >= rowCount() || isShown(row)) return;
  showAt(idAt(list_, row), placeFor(row));
}

void ShownEntryOrder::hide(int row) {
  if (isShown(row)) hideId(idAt(list_, row));
}

int ShownEntryOrder::placeAfterChange(int row) {
  const int place = shownPlace(row);
  if (place == -1 || !compare_) return place;
  const int id = idAt(list_, row);
  hideId(id);
  const int wanted = placeFor(row);
  showAt(id, place);
  return wanted;
}

bool ShownEntryOrder::before(int a, int b) const {
  const int order = compare_(*entries_[static_cast<std::size_t>(a)], *entries_[static_cast<std::size_t>(b)]);
  return order != 0 ? order < 0 : position(list_, a) < position(list_, b);
}

void ShownEntryOrder::showAt(int id, int place) {
  insertAt(shown_, place, id);
  isShown_[static_cast<std::size_t>(id)] = true;
  pullUp(list_, id);
}

void ShownEntryOrder::hideId(int id) {
  erase(shown_, id);
  isShown_[static_cast<std::size_t>(id)] = false;
  pullUp(list_, id);
}

int ShownEntryOrder::newId(const StyleEntry* entry) {
  int id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<int>(entries_.size());
    entries_.push_back(nullptr);
    isShown_.push_back(false);
    priorities_.push_back(0);
    list_.links.emplace_back();
    shown_.links.emplace_back();
  }
  const auto at = static_cast<std::size_t>(id);
  entries_[at] = entry;
  isShown_[at] = false;
  priorities_[at] = nextPriority();
  return id;
}

// splitmix64: cheap, and the same trees for the same rows every time.
std::uint32_t ShownEntryOrder::nextPriority() {
  std::uint64_t z = (seed_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>(z ^ (z >> 31));
}

int ShownEntryOrder::idAt(const Tree& tree, int position) {
  int at = tree.root;
  while (at != -1) {
    const Link& link = tree.links[static_cast<std::size_t>(at)];
    const int left = size(tree, link.left);
    if (position < left) {
      at = link.left;
    } else if (position == left) {
      return at;
    } else {
      position -= left + 1;
      at = link.right;
    }
  }
  return -1;
}

int ShownEntryOrder::position(const Tree& tree, int id) {
  int place = size(tree, tree.links[static_cast<std::size_t>(id)].left);
  for (int at = id, up = tree.links[static_cast<std::size_t>(id)].parent; up != -1;
       at = up, up = tree.links[static_cast<std::size_t>(up)].parent) {
    const Link& parent = tree.links[static_cast<std::size_t>(up)];
    if (parent.right == at) place += size(tree, parent.left) + 1;
  }
  return place;
}

int ShownEntryOrder::shownBefore(int id) const {
  auto weight = [this](int at) { return at == -1 ? 0 : list_.links[static_cast<std::size_t>(at)].weight; };
  int count = weight(list_.links[static_cast<std::size_t>(id)].left);
  for (int at = id, up = list_.links[static_cast<std::size_t>(id)].parent; up != -1;
       at = up, up = list_.links[static_cast<std::size_t>(up)].parent) {
    const Link& parent = list_.links[static_cast<std::size_t>(up)];
    if (parent.right == at) count += weight(parent.left) + (isShown_[static_cast<std::size_t>(up)] ? 1 : 0);
  }
  return count;
}

void ShownEntryOrder::pull(Tree& tree, int id) {
  Link& link = tree.links[static_cast<std::size_t>(id)];
  link.size = 1 + size(tree, link.left) + size(tree, link.right);
  if (&tree != &list_) return;
  link.weight = isShown_[static_cast<std::size_t>(id)] ? 1 : 0;
  for (int child : {link.left, link.right})
    if (child != -1) link.weight += tree.links[static_cast<std::size_t>(child)].weight;
}

void ShownEntryOrder::pullUp(Tree& tree, int id) {
  for (int at = id; at != -1; at = tree.links[static_cast<std::size_t>(at)].parent) pull(tree, at);
}

void ShownEntryOrder::split(Tree& tree, int root, int count, int& left, int& right) {
  if (root == -1) {
    left = right = -1;
    return;
  }
  Link& link = tree.links[static_cast<std::size_t>(root)];
  const int leftSize = size(tree, link.left);
  int a, b;
  if (count <= leftSize) {
    split(tree, link.left, count, a, b);
    link.left = b;
    if (b != -1) tree.links[static_cast<std::size_t>(b)].parent = root;
    left = a;
    right = root;
  } else {
    split(tree, link.right, count - leftSize - 1, a, b);
    link.right = a;
    if (a != -1) tree.links[static_cast<std::size_t>(a)].parent = root;
    left = root;
    right = b;
  }
  pull(tree, root);
  if (left != -1) tree.links[static_cast<std::size_t>(left)].parent = -1;
  if (right != -1) tree.links[static_cast<std::size_t>(right)].parent = -1;
}

int ShownEntryOrder::merge(Tree& tree, int left, int right) {
  if (left == -1) return right;
  if (right == -1) return left;
  if (priorities_[static_cast<std::size_t>(left)] > priorities_[static_cast<std::size_t>(right)]) {
    const int child = merge(tree, tree.links[static_cast<std::size_t>(left)].right, right);
    tree.links[static_cast<std::size_t>(left)].right = child;
    tree.links[static_cast<std::size_t>(child)].parent = left;
    pull(tree, left);
    return left;
  }
  const int child = merge(tree, left, tree.links[static_cast<std::size_t>(right)].left);
  tree.links[static_cast<std::size_t>(right)].left = child;
  tree.links[static_cast<std::size_t>(child)].parent = right;
  pull(tree, right);
  return right;
}

void ShownEntryOrder::insertAt(Tree& tree, int position, int id) {
  tree.links[static_cast<std::size_t>(id)] = Link{};
  pull(tree, id);
  int left, right;
  split(tree, tree.root, position, left, right);
  tree.root = merge(tree, merge(tree, left, id), right);
  tree.links[static_cast<std::size_t>(tree.root)].parent = -1;
}

void ShownEntryOrder::erase(Tree& tree, int id) {
  const Link link = tree.links[static_cast<std::size_t>(id)];
  // The children's priorities are below the row's, so their merge takes its place.
  const int joined = merge(tree, link.left, link.right);
  if (joined != -1) tree.links[static_cast<std::size_t>(joined)].parent = link.parent;
  if (link.parent == -1) {
    tree.root = joined;
  } else {
    Link& parent = tree.links[static_cast<std::size_t>(link.parent)];
    (parent.left == id ? parent.left : parent.right) = joined;
    pullUp(tree, link.parent);
  }
  tree.links[static_cast<std::size_t>(id)] = Link{};
}

int ShownEntryOrder::build(Tree& tree, const std::vector<int>& ids) {
  // A treap from rows in order in one pass: the right spine on a stack.
  std::vector<int> spine;
  for (int id : ids) {
    Link& link = tree.links[static_cast<std::size_t>(id)];
    link = Link{};
    int last = -1;
    while (!spine.empty() && priorities_[static_cast<std::size_t>(spine.back())] < priorities_[static_cast<std::size_t>(id)]) {
      last = spine.back();
      spine.pop_back();
    }
    link.left = last;
    if (last != -1) tree.links[static_cast<std::size_t>(last)].parent = id;
    if (!spine.empty()) {
      tree.links[static_cast<std::size_t>(spine.back())].right = id;
      link.parent = spine.back();
    }
    spine.push_back(id);
  }
  const int root = spine.empty() ? -1 : spine.front();
  pullAll(tree, root);
  return root;
}

int ShownEntryOrder::pullAll(Tree& tree, int id) {
  if (id == -1) return 0;
  pullAll(tree, tree.links[static_cast<std::size_t>(id)].left);
  pullAll(tree, tree.links[static_cast<std::size_t>(id)].right);
  pull(tree, id);
  return tree.links[static_cast<std::size_t>(id)].size;
}

void ShownEntryOrder::shownIdsInListOrder(int id, std::vector<int>& out) const {
  if (id == -1) return;
  const Link& link = list_.links[static_cast<std::size_t>(id)];
  shownIdsInListOrder(link.left, out);
  if (isShown_[static_cast<std::size_t>(id)]) out.push_back(id);
  shownIdsInListOrder(link.right, out);
}

}  // namespace quillora
