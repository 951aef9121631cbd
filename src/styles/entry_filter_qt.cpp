#include "styles/entry_filter_qt.h"

#include "shell/qt_text_qt.h"
#include "styles/entry_list_model_qt.h"

namespace quillora {
namespace {

unsigned char folded(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

bool isAscii(const Text& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// ASCII letters without case first, then the bytes: a stable order that needs
// no conversion, which keeps sorting thousands of rows quick.
int compareFolded(const Text& a, const Text& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = folded(static_cast<unsigned char>(a[i])), y = folded(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

bool containsAsciiFolded(const Text& text, const Text& lowerNeedle) {
  if (lowerNeedle.empty()) return true;
  const std::size_t n = lowerNeedle.size();
  if (text.size() < n) return false;
  const std::size_t last = text.size() - n;
  for (std::size_t start = 0; start <= last;) {
    std::size_t i = 0;
    while (i < n && folded(static_cast<unsigned char>(text[start + i])) == static_cast<unsigned char>(lowerNeedle[i])) ++i;
    if (i == n) return true;
    start += static_cast<unsigned char>(text[start]) >= 0x80 ? 2 : 1;
  }
  return false;
}

EntryFilterModel::EntryFilterModel(EntryListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  // Connected before the proxy's own handlers, so a new row is kept in sight
  // by the time the proxy asks whether to show it.
  connect(&source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
    keepInSight(source_.index(first, 0), source_.index(last, 0));
  });
  connect(&source, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& first, const QModelIndex& last) { keepInSight(first, last); });
  connect(&source, &QAbstractItemModel::modelReset, this, [this] { kept_.clear(); });
  setSourceModel(&source);
}

void EntryFilterModel::keepInSight(const QModelIndex& first, const QModelIndex& last) {
  if (search_.empty()) return;
  for (int row = first.row(); row <= last.row(); ++row) {
    const QModelIndex index = source_.index(row, 0);
    bool known = false;
    for (const QPersistentModelIndex& kept : kept_) known = known || kept == index;
    if (!known) kept_.emplace_back(index);
  }
}

void EntryFilterModel::setSearchText(const Text& text) {
  if (text == search_) return;
  // A reset rather than a re-filter: removing and inserting thousands of
  // scattered rows one range at a time costs the view far more than laying
  // out the rows anew.
  beginResetModel();
  search_ = text;
  asciiSearch_ = isAscii(text);
  asciiLowerSearch_.clear();
  if (asciiSearch_)
    for (unsigned char c : text) asciiLowerSearch_ += static_cast<char>(folded(c));
  wideSearch_ = asciiSearch_ ? QString() : toQString(text);
  kept_.clear();
  endResetModel();
}

void EntryFilterModel::cycleSort(int column) {
  if (column != sortColumn()) sort(column, Qt::AscendingOrder);
  else if (sortOrder() == Qt::AscendingOrder) sort(column, Qt::DescendingOrder);
  else sort(-1);
}

bool EntryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (search_.empty() || sourceParent.isValid()) return true;
  const StyleEntry& entry = source_.entry(sourceRow);
  if (asciiSearch_) {
    if (containsAsciiFolded(entry.name, asciiLowerSearch_) || containsAsciiFolded(entry.value, asciiLowerSearch_))
      return true;
  } else if (toQString(entry.name).contains(wideSearch_, Qt::CaseInsensitive) ||
             toQString(entry.value).contains(wideSearch_, Qt::CaseInsensitive)) {
    return true;
  }
  for (const QPersistentModelIndex& kept : kept_)
    if (kept.row() == sourceRow) return true;
  return false;
}

bool EntryFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const int column = left.column();
  const int order = compareFolded(EntryListModel::columnText(source_.entry(left.row()), column),
                                  EntryListModel::columnText(source_.entry(right.row()), column));
  // Equal texts keep the file's order.
  return order != 0 ? order < 0 : left.row() < right.row();
}

}  // namespace quillora
