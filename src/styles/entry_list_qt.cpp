#include "styles/entry_list_qt.h"

#include <QAbstractProxyModel>
#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include "styles/entry_list_model_qt.h"

namespace quillora {
namespace {

// Drawn over a checkerboard inside a frame, so white and translucent colours
// show as clearly as dark ones.
QIcon swatchIcon(const QColor& colour) {
  static QHash<QRgb, QIcon> made;
  const QRgb key = colour.rgba();
  if (auto found = made.constFind(key); found != made.constEnd()) return *found;
  QPixmap pixmap(14, 14);
  QPainter painter(&pixmap);
  for (int y = 0; y < 14; y += 4)
    for (int x = 0; x < 14; x += 4) painter.fillRect(x, y, 4, 4, ((x + y) / 4) % 2 ? QColor(200, 200, 200) : Qt::white);
  painter.fillRect(pixmap.rect(), colour);
  painter.setPen(QColor(96, 96, 96));
  painter.drawRect(0, 0, 13, 13);
  painter.end();
  return *made.insert(key, QIcon(pixmap));
}

class SwatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant decoration = index.data(EntryListModel::SwatchRole);
    if (decoration.typeId() == QMetaType::QColor) option->icon = swatchIcon(decoration.value<QColor>());
  }
};

// A view index as a file row: through every proxy down to the model.
int fileRow(const QTableView* list, QModelIndex index) {
  for (auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()); proxy;
       proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
    index = proxy->mapToSource(index);
  return index.isValid() && index.model() == entryModel(list) ? index.row() : -1;
}

}  // namespace

void setupEntryList(QTableView* list) {
  list->setModel(new EntryListModel(list));
  const int widths[EntryListModel::ColumnCount] = {160, 60, 90, 65};
  for (int column = 0; column < EntryListModel::ColumnCount; ++column) list->setColumnWidth(column, widths[column]);
  list->horizontalHeader()->setVisible(true);
  list->horizontalHeader()->setStretchLastSection(false);
  list->horizontalHeader()->setSectionsClickable(false);  // nothing sorts the list
  list->horizontalHeader()->setHighlightSections(false);
  list->verticalHeader()->setVisible(false);
  // Fixed rows let the view place any row by arithmetic, however many there are.
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  list->setItemDelegateForColumn(EntryListModel::ValueColumn, new SwatchDelegate(list));
  list->setSortingEnabled(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(true);
  list->setWordWrap(false);
  QPalette palette = list->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  list->setPalette(palette);
}

EntryListModel* entryModel(const QTableView* list) {
  QAbstractItemModel* model = list->model();
  while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) model = proxy->sourceModel();
  return qobject_cast<EntryListModel*>(model);
}

int selectedEntryRow(const QTableView* list) {
  const QModelIndexList cells = list->selectionModel()->selectedIndexes();
  return cells.isEmpty() ? -1 : fileRow(list, cells.first());
}

StyleEntry entryRow(const QTableView* list, int row) { return entryModel(list)->entry(row); }

const std::vector<StyleEntry>& entryRows(const QTableView* list) { return entryModel(list)->entries(); }

int entryRowCount(const QTableView* list) { return entryModel(list)->rowCount(); }

void replaceEntryRows(QTableView* list, std::vector<StyleEntry> entries) {
  entryModel(list)->replaceEntries(std::move(entries));
}

void clearEntryRows(QTableView* list) { entryModel(list)->replaceEntries({}); }

int appendEntryRow(QTableView* list, const StyleEntry& entry) { return entryModel(list)->appendEntry(entry); }

void removeEntryRow(QTableView* list, int row) { entryModel(list)->removeRows(row, 1); }

void setEntryName(QTableView* list, int row, const Text& name) { entryModel(list)->setName(row, name); }

void setEntryKindValueScope(QTableView* list, int row, const Text& kind, const Text& value, const Text& scope) {
  entryModel(list)->setKindValueScope(row, kind, value, scope);
}

int findEntryRowByName(const QTableView* list, const Text& name) { return entryModel(list)->findByName(name); }

void insertEntryRow(QTableView* list, int row, const StyleEntry& entry) { entryModel(list)->insertEntry(row, entry); }

void setEntryRow(QTableView* list, int row, const StyleEntry& entry) { entryModel(list)->setEntry(row, entry); }

void selectEntryRow(QTableView* list, int row) {
  EntryListModel* model = entryModel(list);
  if (row < 0 || row >= model->rowCount()) {
    list->clearSelection();
    return;
  }
  QModelIndex index = model->index(row, 0);
  // Up through every proxy to what the view shows.
  std::vector<const QAbstractProxyModel*> proxies;
  for (auto* proxy = qobject_cast<const QAbstractProxyModel*>(list->model()); proxy;
       proxy = qobject_cast<const QAbstractProxyModel*>(proxy->sourceModel()))
    proxies.push_back(proxy);
  for (auto it = proxies.rbegin(); it != proxies.rend(); ++it) index = (*it)->mapFromSource(index);
  if (!index.isValid()) {
    list->clearSelection();
    return;
  }
  list->selectRow(index.row());
  list->scrollTo(index);
}

}  // namespace quillora
