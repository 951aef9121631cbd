#pragma once
// The entry list's table: every row the same height, so that a row's place is
// arithmetic. The toolkit's table keeps one section per row in its row header
// and walks them all on every row added or removed; this one never tells its
// row header of the rows, so adding or removing one costs the view nothing
// that grows with the list. Columns, selection, keyboard and painting are the
// toolkit table's own.
#include <QTableView>
#include <vector>

namespace quillora {

class EntryTableView : public QTableView {
  Q_OBJECT
 public:
  explicit EntryTableView(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;
  QModelIndex indexAt(const QPoint& point) const override;
  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  // The row shown at a height of the viewport, -1 for none (the table's own
  // rowAt asks the row header, which holds no rows here).
  int rowAt(int y) const;
  // Every row is this tall: the row header's default section size.
  int rowHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  int verticalOffset() const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int rowCount() const;
  int rowTop(int row) const { return row * rowHeight() - verticalOffset(); }
  // Moves the viewport's contents to where the scroll bar now stands.
  void followScrollBar();

  QAbstractItemModel* noRows_;  // the row header's model: no rows, no columns
  std::vector<QMetaObject::Connection> rowsFollowed_;
  QPersistentModelIndex hover_;
  int shownOffset_ = 0;
};

}  // namespace quillora
