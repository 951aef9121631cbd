/*
 * Stands between the entry model and the view as a flat proxy: order_ knows which rows are shown
 * and in what ascending place, and viewRow() turns a place into a view row. The source's signals
 * keep it in step: a reset rebuilds everything, while inserted, removed or changed rows are shown,
 * hidden or moved one at a time, each step announced to the view. Because order_ holds pointers to
 * the source's entries, a source reset has to refill it and detaching empties it.
 */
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
  // Texts equal but for case still get a fixed order: "Ab" comes before "ab", since 0x41 is below
  // 0x61.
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
    // A byte from 0x80 up opens a two-byte character, so its second byte is skipped: in 0x81 0x41
    // 0x62 the needle "ab" is not found, as the start goes from 0 to 2, past last, which is 1.
    start += static_cast<unsigned char>(text[start]) >= 0x80 ? 2 : 1;
  }
  return false;
}

EntryFilterModel::EntryFilterModel(EntryListModel& source, QObject* parent)
    : QAbstractProxyModel(parent), source_(source) {
  setSourceModel(&source);
}

// Attaches when given source_ and detaches for anything else; a call that changes neither returns
// before the reset. attached_ is set before rebuild(), which reads it to fill or empty order_.
void EntryFilterModel::setSourceModel(QAbstractItemModel* model) {
  const bool attach = model == &source_;
  if (attach == attached_) return;
  beginResetModel();
  if (attached_) disconnect(&source_, nullptr, this, nullptr);
  QAbstractProxyModel::setSourceModel(attach ? model : nullptr);
  attached_ = attach;
  if (attach) {
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // The old entries are gone by now, so order_ gets the new pointers before endResetModel() lets
    // the view ask for rows.
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] {
      rebuild();
      endResetModel();
    });
    connect(&source_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    connect(&source_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsAboutToBeRemoved(first, last); });
    connect(&source_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
    connect(&source_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
              rowsChanged(first, last, roles);
            });
  }
  rebuild();
  endResetModel();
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
  rebuild();
  endResetModel();
}

void EntryFilterModel::cycleSort(int column) {
  if (column != sortColumn()) sort(column, Qt::AscendingOrder);
  else if (sortOrder() == Qt::AscendingOrder) sort(column, Qt::DescendingOrder);
  else sort(-1);
}

void EntryFilterModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= EntryListModel::ColumnCount) column = -1;
  // File order has no direction, so asking for -1 twice changes nothing, whatever order is given.
  if (column == sortColumn_ && (column == -1 || order == sortOrder_)) return;
  // A new order of the same rows: the selection and the current cell follow them.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  QModelIndexList rows;
  // Mapped to source rows while the old column, direction and order_ still stand; mapping later
  // would read old view rows in the new order.
  for (const QModelIndex& index : before) rows.append(mapToSource(index));
  sortColumn_ = column;
  sortOrder_ = order;
  if (attached_) order_.setCompare(compare());
  QModelIndexList after;
  for (const QModelIndex& row : rows) after.append(mapFromSource(row));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex EntryFilterModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
  return createIndex(row, column);
}

QModelIndex EntryFilterModel::parent(const QModelIndex&) const { return {}; }

int EntryFilterModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : order_.shownCount(); }

int EntryFilterModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !attached_ ? 0 : source_.columnCount();
}

bool EntryFilterModel::hasChildren(const QModelIndex& parent) const { return !parent.isValid() && rowCount() > 0; }

QModelIndex EntryFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
  if (!proxyIndex.isValid() || proxyIndex.model() != this) return {};
  // viewRow() undoes itself, as count - 1 - (count - 1 - place) is place again, so it serves this
  // direction and mapFromSource() alike.
  const int row = order_.row(viewRow(proxyIndex.row(), order_.shownCount()));
  return row == -1 ? QModelIndex() : source_.index(row, proxyIndex.column());
}

QModelIndex EntryFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
  if (!attached_ || !sourceIndex.isValid() || sourceIndex.model() != &source_) return {};
  const int place = order_.shownPlace(sourceIndex.row());
  return place == -1 ? QModelIndex() : createIndex(viewRow(place, order_.shownCount()), sourceIndex.column());
}

bool EntryFilterModel::matches(const StyleEntry& entry) const {
  if (search_.empty()) return true;
  if (asciiSearch_)
    return containsAsciiFolded(entry.name, asciiLowerSearch_) || containsAsciiFolded(entry.value, asciiLowerSearch_);
  return toQString(entry.name).contains(wideSearch_, Qt::CaseInsensitive) ||
         toQString(entry.value).contains(wideSearch_, Qt::CaseInsensitive);
}

// Gives an ascending three-way comparison, or an empty function for file order; the descending
// direction is left to viewRow(). The column is captured by value, so the function does not depend
// on later changes of sortColumn_.
ShownEntryOrder::Compare EntryFilterModel::compare() const {
  if (sortColumn_ == -1) return {};
  const int column = sortColumn_;
  return [column](const StyleEntry& a, const StyleEntry& b) {
    return compareFolded(EntryListModel::columnText(a, column), EntryListModel::columnText(b, column));
  };
}

// Refills order_ in one pass. The flags are filed by counting, so forEachEntry() has to visit
// rowCount() entries in row order. Callers wrap this in a model reset, as it announces nothing
// itself.
void EntryFilterModel::rebuild() {
  if (!attached_) {
    order_.reset({}, {}, {});
    return;
  }
  const auto count = static_cast<std::size_t>(source_.rowCount());
  std::vector<const StyleEntry*> rows(count);
  std::vector<bool> shown(count);
  std::size_t row = 0;
  source_.forEachEntry([&](const StyleEntry& entry) {
    rows[row] = &entry;
    shown[row++] = matches(entry);
  });
  order_.reset(std::move(rows), shown, compare());
}

int EntryFilterModel::viewRow(int place, int count) const {
  // With 5 rows shown in a descending sort, place 0 is view row 4 and place 4 is view row 0.
  return sortColumn_ != -1 && sortOrder_ == Qt::DescendingOrder ? count - 1 - place : place;
}

// Rows added or changed while a search is on stay in sight until the search
// changes, so that nothing the user just did vanishes from under them; with
// no search every row shows anyway.
void EntryFilterModel::rowsInserted(int first, int last) {
  // All the rows go in hidden first, so that order_ numbers rows as the source does by the time
  // the view hears of the first one and maps it back.
  for (int row = first; row <= last; ++row) order_.insert(row, &source_.entry(row));
  for (int row = first; row <= last; ++row) showRow(row);
}

void EntryFilterModel::showRow(int row) {
  // The count includes the row about to appear: descending with 4 shown, place 1 becomes view row
  // 5 - 1 - 1 = 3.
  const int shown = viewRow(order_.placeFor(row), order_.shownCount() + 1);
  beginInsertRows(QModelIndex(), shown, shown);
  order_.show(row);
  endInsertRows();
}

// Hidden before the model lets them go, so that every shown row maps to a row
// the model still holds.
void EntryFilterModel::rowsAboutToBeRemoved(int first, int last) {
  for (int row = last; row >= first; --row) {
    const int place = order_.shownPlace(row);
    if (place == -1) continue;
    const int shown = viewRow(place, order_.shownCount());
    // One range per row, since neighbours in the source may lie far apart in a sorted view.
    beginRemoveRows(QModelIndex(), shown, shown);
    order_.hide(row);
    endRemoveRows();
  }
}

void EntryFilterModel::rowsRemoved(int first, int last) {
  // From the last down, so that a removal does not renumber the rows still to be taken out.
  for (int row = last; row >= first; --row) order_.remove(row);
}

void EntryFilterModel::rowsChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
  // A thumbnail read at last is no change of the row's texts.
  const bool texts = roles.isEmpty() || roles.contains(Qt::DisplayRole);
  for (int row = first.row(); row <= last.row(); ++row) {
    const int place = order_.shownPlace(row);
    if (place == -1) {
      // A hidden row whose text was edited comes into sight; the insertion makes the view read it,
      // so no dataChanged follows.
      if (texts) showRow(row);
      continue;
    }
    // A sorted row whose text changed goes where it now belongs, selected if it was.
    const int wanted = texts ? order_.placeAfterChange(row) : place;
    if (wanted != place) {
      const int count = order_.shownCount();
      const int from = viewRow(place, count), to = viewRow(wanted, count);
      // Qt wants the row before which the moved one lands, counted before the move: from 1 to 3
      // gives 4, from 3 to 1 gives 1.
      beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
      order_.hide(row);
      order_.show(row);
      endMoveRows();
    }
    const int shown = viewRow(order_.shownPlace(row), order_.shownCount());
    emit dataChanged(index(shown, first.column()), index(shown, last.column()), roles);
  }
}

}  // namespace quillora
