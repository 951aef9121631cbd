/*
 * Shows and navigates a table whose rows all have one height, finding a row by arithmetic instead
 * of keeping a header section for each. The row header gets an empty model, so the scroll range,
 * hit testing, cell rectangles, selection and painting of rows are worked out here, while columns
 * stay with QTableView. Row changes in the shown model lead to updateGeometries, which sets the
 * scroll bar anew, and followScrollBar then shifts the viewport by however much verticalOffset has
 * changed.
 */
#include "styles/entry_table_view_qt.h"

#include <QHeaderView>
#include <QHoverEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quillora {

EntryTableView::EntryTableView(QWidget* parent) : QTableView(parent), noRows_(new QStandardItemModel(0, 0, this)) {
  verticalHeader()->setModel(noRows_);
}

void EntryTableView::setModel(QAbstractItemModel* model) {
  if (model == this->model()) return;
  // A model can be shown, left and shown again while it lives on; without this its old connections
  // would pile up and each change would be handled several times.
  for (const QMetaObject::Connection& connection : rowsFollowed_) disconnect(connection);
  rowsFollowed_.clear();
  hover_ = QModelIndex();
  QTableView::setModel(model);
  // The table hands its row header every model it shows; this one keeps none.
  verticalHeader()->setModel(noRows_);
  if (!model) return;
  // What the row header told the table: the rows' scroll bar and the whole
  // viewport change with the rows.
  auto changed = [this] {
    updateGeometries();
    viewport()->update();
  };
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    rowsFollowed_.push_back(connect(model, signal, this, changed));
  rowsFollowed_.push_back(connect(model, &QAbstractItemModel::modelReset, this, changed));
  rowsFollowed_.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, changed));
  updateGeometries();
}

int EntryTableView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// At least 1, because other methods divide by it.
int EntryTableView::rowHeight() const { return std::max(verticalHeader()->defaultSectionSize(), 1); }

// With rows 20 high and an offset of 50, y = 15 gives (15 + 50) / 20 = row 3. The sum is taken in
// 64 bits so it cannot overflow, and a point above the viewport or below the last row gives -1.
int EntryTableView::rowAt(int y) const {
  if (y < 0) return -1;
  const long long row = (static_cast<long long>(y) + verticalOffset()) / rowHeight();
  return row < rowCount() ? static_cast<int>(row) : -1;
}

QModelIndex EntryTableView::indexAt(const QPoint& point) const {
  const int row = rowAt(point.y()), column = columnAt(point.x());
  return row == -1 || column == -1 ? QModelIndex() : model()->index(row, column, rootIndex());
}

QRect EntryTableView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isColumnHidden(index.column()))
    return {};
  // The last pixel of a cell's width and height belongs to the grid line.
  const int grid = showGrid() ? 1 : 0;
  return QRect(columnViewportPosition(index.column()), rowTop(index.row()), columnWidth(index.column()) - grid,
               rowHeight() - grid);
}

// The bar counts rows in per-item mode and pixels otherwise; the result is pixels in both. Ten
// rows of 20 in a viewport of 50 give a maximum of 8: value 3 means 60, but value 8 means 200 - 50
// = 150 rather than 160, which would leave a gap below the last row.
int EntryTableView::verticalOffset() const {
  const QScrollBar* bar = verticalScrollBar();
  const int value = bar->value();
  if (verticalScrollMode() != ScrollPerItem) return value;
  // At the end the last row sits on the bottom edge, as in the toolkit's table.
  if (bar->maximum() > 0 && value == bar->maximum())
    return static_cast<int>(std::max(static_cast<long long>(rowCount()) * rowHeight() - viewport()->height(), 0LL));
  return value * rowHeight();
}

void EntryTableView::updateGeometries() {
  QScrollBar* bar = verticalScrollBar();
  // Remembered because the bar's signals are blocked below, so a change of range has to be
  // detected by comparison.
  const int value = bar->value(), minimum = bar->minimum(), maximum = bar->maximum();
  {
    // The table lays out the headers and the columns' scroll bar; it would
    // also empty the rows' scroll bar, as it knows no rows.
    const QSignalBlocker blocker(bar);
    QTableView::updateGeometries();
    // Read after the table's own layout, which can change the viewport's size.
    const int height = viewport()->height(), rows = rowCount();
    if (verticalScrollMode() == ScrollPerItem) {
      // Only whole rows count: a height of 50 with rows of 20 fits 2, so ten rows give the range 0
      // to 8.
      const int fit = height / rowHeight();
      bar->setRange(0, std::max(rows - fit, 0));
      bar->setPageStep(std::max(std::min(fit, rows), 1));
      bar->setSingleStep(1);
    } else {
      // A long list can exceed the int range in pixels, so the length is computed in 64 bits and
      // capped for the bar.
      const long long length = static_cast<long long>(rows) * rowHeight();
      bar->setRange(0, static_cast<int>(std::clamp(length - height, 0LL, static_cast<long long>(INT_MAX))));
      bar->setPageStep(height);
      bar->setSingleStep(rowHeight());
    }
    // Puts back the position from before the layout; the bar limits it to the new range when rows
    // have gone.
    bar->setValue(value);
  }
  // Said once, with the rows counted: the scroll area shows or hides the bar on it.
  if (bar->minimum() != minimum || bar->maximum() != maximum) emit bar->rangeChanged(bar->minimum(), bar->maximum());
  // The offset can move while the bar's value stays: at the end of ten rows of 20, growing the
  // viewport from 50 to 55 keeps value 8 but changes the offset from 150 to 145.
  followScrollBar();
}

// The vertical distance arrives in units of the bar, which are rows in per-item mode, so the shift
// is taken from verticalOffset instead.
void EntryTableView::scrollContentsBy(int dx, int dy) {
  Q_UNUSED(dy);
  if (dx) QTableView::scrollContentsBy(dx, 0);
  followScrollBar();
}

void EntryTableView::followScrollBar() {
  const int offset = verticalOffset();
  // Several paths lead here for one change; whichever comes first does the shift and the others
  // find nothing left to do.
  if (offset == shownOffset_) return;
  // Scrolling down from offset 100 to 140 gives -40, which moves the picture up.
  const int dy = shownOffset_ - offset;
  shownOffset_ = offset;
  // A shift of a whole viewport or more leaves no painted pixel to reuse, so everything is
  // repainted.
  if (std::abs(dy) < viewport()->height()) viewport()->scroll(0, dy);
  else viewport()->update();
}

void EntryTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return;
  {
    // The columns as the table places them; its rows' part would scroll to the top.
    QScrollBar* bar = verticalScrollBar();
    const int value = bar->value();
    const QSignalBlocker blocker(bar);
    QTableView::scrollTo(index, hint);
    bar->setValue(value);
  }
  const int height = viewport()->height(), rowH = rowHeight(), top = rowTop(index.row());
  // Turns the hint into the smallest move that shows the row, or none when it is wholly visible. A
  // row taller than the viewport is aligned at its top.
  if (hint == EnsureVisible) {
    if (top < 0 || rowH > height) hint = PositionAtTop;
    else if (top + rowH > height) hint = PositionAtBottom;
    else return;
  }
  QScrollBar* bar = verticalScrollBar();
  if (verticalScrollMode() == ScrollPerItem) {
    const int fit = std::max(height / rowH, 1);
    const int row = index.row();
    // With 5 rows fitting, row 20 gives value 20 at the top, 16 at the bottom and 18 in the
    // centre. The bar itself limits results outside its range.
    bar->setValue(hint == PositionAtTop ? row : hint == PositionAtBottom ? row - fit + 1 : row - (fit - 1) / 2);
  } else {
    const long long at = static_cast<long long>(index.row()) * rowH;
    const long long wanted = hint == PositionAtTop ? at : hint == PositionAtBottom ? at + rowH - height
                                                                                    : at + rowH / 2 - height / 2;
    // Limited before the narrowing to int, so a far row cannot wrap around.
    bar->setValue(static_cast<int>(std::clamp(wanted, 0LL, static_cast<long long>(bar->maximum()))));
  }
}

QModelIndex EntryTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const int rows = rowCount(), columns = model() ? model()->columnCount(rootIndex()) : 0;
  if (rows == 0 || columns == 0) return {};
  const QModelIndex current = currentIndex();
  // With no current cell, any key goes to the first row and the column shown first.
  if (!current.isValid()) return model()->index(0, horizontalHeader()->logicalIndex(0), rootIndex());
  int row = current.row();
  // Columns are stepped through in the order shown, which differs from the model's numbering once
  // sections are moved.
  int visual = horizontalHeader()->visualIndex(current.column());
  const int fit = std::max(viewport()->height() / rowHeight(), 1);
  switch (action) {
    case MoveUp: --row; break;
    case MoveDown: ++row; break;
    case MoveLeft: visual += isRightToLeft() ? 1 : -1; break;
    case MoveRight: visual += isRightToLeft() ? -1 : 1; break;
    // Steps back cell by cell and wraps: in 3 rows of 4 columns, the first cell leads to row 2,
    // position 3. MoveNext mirrors this.
    case MovePrevious:
      if (--visual < 0) {
        visual = columns - 1;
        row = row == 0 ? rows - 1 : row - 1;
      }
      break;
    case MoveNext:
      if (++visual >= columns) {
        visual = 0;
        row = row == rows - 1 ? 0 : row + 1;
      }
      break;
    case MoveHome:
      visual = 0;
      if (modifiers & Qt::ControlModifier) row = 0;
      break;
    case MoveEnd:
      visual = columns - 1;
      if (modifiers & Qt::ControlModifier) row = rows - 1;
      break;
    case MovePageUp: row -= fit; break;
    case MovePageDown: row += fit; break;
  }
  // Arrow and page moves may have run past an edge; they stop at the outermost cell.
  row = std::clamp(row, 0, rows - 1);
  visual = std::clamp(visual, 0, columns - 1);
  return model()->index(row, horizontalHeader()->logicalIndex(visual), rootIndex());
}

void EntryTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!selectionModel() || !model()) return;
  // A drag up or to the left can give a rectangle with negative size.
  const QRect area = rect.normalized();
  const int first = rowAt(area.top()), lastRow = rowAt(area.bottom());
  // A corner beyond the rows, or below beyond the columns, leaves the selection as it was.
  if (first == -1 || lastRow == -1) return;
  int left = columnAt(isRightToLeft() ? area.right() : area.left());
  int right = columnAt(isRightToLeft() ? area.left() : area.right());
  if (left == -1 || right == -1) return;
  if (selectionBehavior() == SelectRows) {
    left = 0;
    right = model()->columnCount(rootIndex()) - 1;
  } else if (left > right) {
    // These are model column numbers, so moved sections can put the larger one on the left, while
    // a selection range needs them ascending.
    std::swap(left, right);
  }
  selectionModel()->select(
      QItemSelection(model()->index(first, left, rootIndex()), model()->index(lastRow, right, rootIndex())), command);
}

QRegion EntryTableView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const QRect shown = viewport()->rect();
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex()) continue;
    // Rows are cut to just beyond the viewport, so a long selection yields one small rectangle per
    // column, and a range wholly outside ends up with bottom < top and is skipped.
    const int top = std::max(rowTop(range.top()), shown.top() - 1);
    const int bottom = std::min(rowTop(range.bottom()) + rowHeight(), shown.bottom() + 2);
    if (bottom < top) continue;
    for (int column = range.left(); column <= range.right(); ++column) {
      if (isColumnHidden(column)) continue;
      region += QRect(columnViewportPosition(column), top, columnWidth(column), bottom - top);
    }
  }
  return region;
}

bool EntryTableView::viewportEvent(QEvent* event) {
  // The table repaints the cells the pointer leaves and enters; this keeps
  // which one it is over, for painting.
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove)
    hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
  else if (event->type() == QEvent::HoverLeave)
    hover_ = QModelIndex();
  return QTableView::viewportEvent(event);
}

// As the toolkit's table paints its cells and grid, with the rows found by
// arithmetic.
void EntryTableView::paintEvent(QPaintEvent* event) {
  const int rows = rowCount();
  QHeaderView* header = horizontalHeader();
  if (rows == 0 || header->count() == 0 || !itemDelegate()) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const bool grid = showGrid();
  const int gridSize = grid ? 1 : 0;
  const int gridHint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
  const QPen gridPen(QColor::fromRgba(static_cast<QRgb>(gridHint)), 1, gridStyle());
  const bool rightToLeft = isRightToLeft();
  const int rowH = rowHeight();
  // The last pixel the columns reach, measured from the side where they start, less what is
  // scrolled away.
  const int right = header->length() - header->offset() - (rightToLeft ? 0 : 1);
  const int bottom = static_cast<int>(std::min<long long>(static_cast<long long>(rows) * rowH - verticalOffset() - 1,
                                                          viewport()->height()));
  QPainter painter(viewport());
  for (QRect dirty : event->region()) {
    // Cuts the area to the rows and columns, so the empty space beside and below them stays
    // unpainted; an area lying wholly there becomes invalid.
    dirty.setBottom(std::min(dirty.bottom(), bottom));
    if (rightToLeft) dirty.setLeft(std::max(dirty.left(), viewport()->width() - right));
    else dirty.setRight(std::min(dirty.right(), right));
    if (!dirty.isValid()) continue;
    int left = header->visualIndexAt(dirty.left()), last = header->visualIndexAt(dirty.right());
    if (rightToLeft) std::swap(left, last);
    // An edge beyond the sections gives -1 and falls back to the first or last column.
    if (left == -1) left = 0;
    if (last == -1) last = header->count() - 1;
    const int top = rowAt(dirty.top()), end = rowAt(dirty.bottom()) == -1 ? rows - 1 : rowAt(dirty.bottom());
    if (top == -1 || top > end) continue;
    for (int row = top; row <= end; ++row) {
      const int y = rowTop(row);
      for (int visual = left; visual <= last; ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column)) continue;
        const QModelIndex index = model()->index(row, column, rootIndex());
        if (!index.isValid()) continue;
        // A fresh copy for each cell, so that selection, hover or focus of one does not carry over
        // to the next.
        QStyleOptionViewItem cell = option;
        // Leaves the grid line's pixel free; in right-to-left layout that line is on the cell's
        // left, so the cell starts one pixel later.
        cell.rect = QRect(columnViewportPosition(column) + (grid && rightToLeft ? 1 : 0), y,
                          columnWidth(column) - gridSize, rowH - gridSize);
        if (alternatingRowColors()) {
          if (row & 1) cell.features |= QStyleOptionViewItem::Alternate;
          else cell.features &= ~QStyleOptionViewItem::Alternate;
        }
        if (selectionModel() && selectionModel()->isSelected(index)) cell.state |= QStyle::State_Selected;
        if (index == hover_) cell.state |= QStyle::State_MouseOver;
        // In a disabled view the cells stay disabled whatever their flags say.
        if (option.state & QStyle::State_Enabled) {
          const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
          if (!enabled) cell.state &= ~QStyle::State_Enabled;
          cell.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (index == currentIndex() && (hasFocus() || viewport()->hasFocus())) cell.state |= QStyle::State_HasFocus;
        // The row's background goes first, as the delegate paints over it.
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
        itemDelegateForIndex(index)->paint(&painter, cell, index);
      }
    }
    if (!grid) continue;
    // The same painter draws the cells of the next dirty area, which must not inherit the grid's
    // pen.
    const QPen kept = painter.pen();
    painter.setPen(gridPen);
    for (int row = top; row <= end; ++row) {
      // The row's last pixel: a row of 20 at y = 20 has its line at 39. The half-pixel shift
      // centres the one-pixel pen on it.
      const int y = rowTop(row) + rowH - gridSize;
      painter.drawLine(QLineF(dirty.left(), y, dirty.right(), y).translated(0.5, 0.5));
    }
    for (int visual = left; visual <= last; ++visual) {
      const int column = header->logicalIndex(visual);
      if (header->isSectionHidden(column)) continue;
      int x = columnViewportPosition(column);
      if (!rightToLeft) x += columnWidth(column) - gridSize;
      painter.drawLine(QLineF(x, dirty.top(), x, dirty.bottom()).translated(0.5, 0.5));
    }
    // Some styles also want the outer top and left lines, which are drawn only when the dirty area
    // starts exactly on that edge.
    if (style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this)) {
      if (header->isHidden() && rowTop(top) == dirty.top())
        painter.drawLine(dirty.left(), dirty.top(), dirty.right(), dirty.top());
      // The row header is never shown.
      const int column = header->logicalIndex(left);
      if (!header->isSectionHidden(column)) {
        const int x = columnViewportPosition(column) + (rightToLeft ? columnWidth(column) - 1 : 0);
        if (x == (rightToLeft ? dirty.right() : dirty.left())) painter.drawLine(x, dirty.top(), x, dirty.bottom());
      }
    }
    painter.setPen(kept);
  }
}

}  // namespace quillora
