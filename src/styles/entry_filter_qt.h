#pragma once
// What the entry list shows of its rows: those whose name or value holds the
// search text, in file order or sorted by a column. The view only: the model
// behind it, and so the file, keeps its order and every row.
#include <QAbstractProxyModel>

#include "project/text.h"
#include "styles/shown_entry_order.h"

namespace quillora {

class EntryListModel;

// Its own rather than the toolkit's sorting proxy, whose row maps cost time in
// proportion to the list for every row added or removed: here one row put back
// or taken out costs O(log n), so undo stays quick on a long list while a
// search or a sort is on. The model only adds, removes and changes rows or
// starts afresh; those are what it follows.
class EntryFilterModel : public QAbstractProxyModel {
  Q_OBJECT
 public:
  explicit EntryFilterModel(EntryListModel& source, QObject* parent = nullptr);

  // The list's model, or nothing while no search or sort needs the filter.
  void setSourceModel(QAbstractItemModel* model) override;

  // Case-insensitive; empty shows every row.
  void setSearchText(const Text& text);
  const Text& searchText() const { return search_; }

  // A click on a column's header: ascending, then descending, then the file's
  // order again; a click on another column starts it ascending.
  void cycleSort(int column);
  // Column -1: the file's order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

 private:
  bool matches(const StyleEntry& entry) const;
  ShownEntryOrder::Compare compare() const;
  void rebuild();
  // Shown places as the view counts them: a descending sort is the ascending
  // order read backwards, equal entries included.
  int viewRow(int place, int count) const;
  void rowsInserted(int first, int last);
  void showRow(int row);
  void rowsAboutToBeRemoved(int first, int last);
  void rowsRemoved(int first, int last);
  void rowsChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles);

  EntryListModel& source_;
  bool attached_ = false;
  ShownEntryOrder order_;
  Text search_;
  Text asciiLowerSearch_;  // the search, when it is plain ASCII
  bool asciiSearch_ = true;
  QString wideSearch_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// Whether the text holds the needle, ASCII letters compared without case,
// looking only at character starts (a trailing byte of a double-byte
// character is never taken for a letter). The needle is lower-case ASCII.
bool containsAsciiFolded(const Text& text, const Text& lowerNeedle);

}  // namespace quillora
