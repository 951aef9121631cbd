#include "styles/entry_rows.h"

#include <algorithm>
#include <utility>

namespace quillora {

int EntryRows::idAt(int row) const {
  int id = root_;
  while (true) {
    const Node& node = nodes_[static_cast<std::size_t>(id)];
    const int before = size(node.left);
    if (row == before) return id;
    if (row < before) {
      id = node.left;
    } else {
      row -= before + 1;
      id = node.right;
    }
  }
}

int EntryRows::newNode(StyleEntry&& entry) {
  // xorshift: priorities only need to look random to keep the tree shallow.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 7;
  seed_ ^= seed_ << 17;
  int id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    entries_.emplace_back();
  }
  nodes_[static_cast<std::size_t>(id)] = Node{-1, -1, 1, static_cast<std::uint32_t>(seed_ >> 32)};
  entries_[static_cast<std::size_t>(id)] = std::make_unique<StyleEntry>(std::move(entry));
  return id;
}

void EntryRows::release(int id) {
  std::vector<int> pending{id};
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    if (at == -1) continue;
    const Node& node = nodes_[static_cast<std::size_t>(at)];
    pending.push_back(node.left);
    pending.push_back(node.right);
    entries_[static_cast<std::size_t>(at)].reset();
    free_.push_back(at);
  }
}

void EntryRows::pull(int id) {
  Node& node = nodes_[static_cast<std::size_t>(id)];
  node.size = size(node.left) + size(node.right) + 1;
}

void EntryRows::split(int id, int count, int& left, int& right) {
  if (id == -1) {
    left = right = -1;
    return;
  }
  Node& node = nodes_[static_cast<std::size_t>(id)];
  if (size(node.left) < count) {
    int rest;
    split(node.right, count - size(node.left) - 1, rest, right);
    nodes_[static_cast<std::size_t>(id)].right = rest;
    left = id;
  } else {
    int rest;
    split(node.left, count, left, rest);
    nodes_[static_cast<std::size_t>(id)].left = rest;
    right = id;
  }
  pull(id);
}

int EntryRows::merge(int left, int right) {
  if (left == -1) return right;
  if (right == -1) return left;
  if (nodes_[static_cast<std::size_t>(left)].priority > nodes_[static_cast<std::size_t>(right)].priority) {
    const int merged = merge(nodes_[static_cast<std::size_t>(left)].right, right);
    nodes_[static_cast<std::size_t>(left)].right = merged;
    pull(left);
    return left;
  }
  const int merged = merge(left, nodes_[static_cast<std::size_t>(right)].left);
  nodes_[static_cast<std::size_t>(right)].left = merged;
  pull(right);
  return right;
}

// A balanced shape in O(n); each node takes the highest priority below it,
// which keeps the heap order the later splits and merges rely on.
int EntryRows::build(int first, int last) {
  if (first > last) return -1;
  const int middle = first + (last - first) / 2;
  const int left = build(first, middle - 1), right = build(middle + 1, last);
  Node& node = nodes_[static_cast<std::size_t>(middle)];
  node.left = left;
  node.right = right;
  std::uint32_t top = node.priority;
  for (int child : {left, right})
    if (child != -1) top = std::max(top, nodes_[static_cast<std::size_t>(child)].priority);
  node.priority = top;
  pull(middle);
  return middle;
}

void EntryRows::assign(std::vector<StyleEntry> entries) {
  nodes_.clear();
  entries_.clear();
  free_.clear();
  nodes_.reserve(entries.size());
  entries_.reserve(entries.size());
  for (StyleEntry& entry : entries) newNode(std::move(entry));
  root_ = build(0, static_cast<int>(nodes_.size()) - 1);
}

void EntryRows::insert(int row, StyleEntry entry) {
  int left, right;
  split(root_, row, left, right);
  root_ = merge(merge(left, newNode(std::move(entry))), right);
}

void EntryRows::erase(int first, int count) {
  int left, middle, right;
  split(root_, first, left, middle);
  int taken;
  split(middle, count, taken, right);
  release(taken);
  root_ = merge(left, right);
}

}  // namespace quillora
