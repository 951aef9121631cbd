#pragma once
// What the entry list shows of its rows: those whose name or value holds the
// search text, in file order or sorted by a column. The view only: the model
// behind it, and so the file, keeps its order and every row.
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <vector>

#include "project/text.h"

namespace quillora {

class EntryListModel;

class EntryFilterModel : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit EntryFilterModel(EntryListModel& source, QObject* parent = nullptr);

  // Case-insensitive; empty shows every row.
  void setSearchText(const Text& text);
  const Text& searchText() const { return search_; }

  // A click on a column's header: ascending, then descending, then the file's
  // order again; a click on another column starts it ascending.
  void cycleSort(int column);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  // Rows added or changed while a search is on stay in sight until the search
  // changes, so that nothing the user just did vanishes from under them.
  void keepInSight(const QModelIndex& first, const QModelIndex& last);

  EntryListModel& source_;
  Text search_;
  Text asciiLowerSearch_;  // the search, when it is plain ASCII
  bool asciiSearch_ = true;
  QString wideSearch_;
  std::vector<QPersistentModelIndex> kept_;
};

// Whether the text holds the needle, ASCII letters compared without case,
// looking only at character starts (a trailing byte of a double-byte
// character is never taken for a letter). The needle is lower-case ASCII.
bool containsAsciiFolded(const Text& text, const Text& lowerNeedle);

}  // namespace quillora
