#include "styles/entry_list_qt.h"

#include <QAbstractProxyModel>
#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

#include "preview/checkerboard_qt.h"
#include "styles/entry_columns_qt.h"
#include "styles/entry_filter_qt.h"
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
  paintCheckerboard(painter, pixmap.rect(), 4);
  painter.fillRect(pixmap.rect(), colour);
  painter.setPen(QColor(96, 96, 96));
  painter.drawRect(0, 0, 13, 13);
  painter.end();
  return *made.insert(key, QIcon(pixmap));
}

// White icons on a transparent ground would vanish on the white list.
QIcon thumbnailIcon(const QPixmap& thumbnail) {
  static QHash<qint64, QIcon> made;
  if (auto found = made.constFind(thumbnail.cacheKey()); found != made.constEnd()) return *found;
  if (made.size() > 4096) made.clear();
  return *made.insert(thumbnail.cacheKey(), QIcon(onCheckerboard(thumbnail)));
}

QIcon invalidMark() {
  static const QIcon mark = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  return mark;
}

// Draws the value column's swatch, thumbnail or the mark of a value that does
// not suit its kind; its tooltips give a cell's whole text where the cell cuts
// it off, and the reason a value is marked.
class EntryCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTip(option, index);
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
  }

  // Public for the tests: what the tooltip of a cell drawn in that option says.
  QString toolTip(const QStyleOptionViewItem& base, const QModelIndex& index) const {
    QStyleOptionViewItem option = base;
    initStyleOption(&option, index);
    QStringList lines;
    const QString reason = index.data(EntryListModel::InvalidReasonRole).toString();
    if (!reason.isEmpty()) lines << reason;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    // The style's own text margins, as the painting leaves them.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    if (!option.text.isEmpty() && option.fontMetrics.horizontalAdvance(option.text) > textRect.width() - 2 * margin)
      lines << option.text;
    return lines.join(QLatin1Char('\n'));
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != EntryListModel::ValueColumn) return;
    const QVariant decoration = index.data(EntryListModel::SwatchRole);
    if (decoration.typeId() == QMetaType::QColor) option->icon = swatchIcon(decoration.value<QColor>());
    else if (decoration.typeId() == QMetaType::QPixmap) option->icon = thumbnailIcon(decoration.value<QPixmap>());
    if (!index.data(EntryListModel::InvalidReasonRole).toString().isEmpty()) {
      if (option->icon.isNull()) option->icon = invalidMark();
      option->features |= QStyleOptionViewItem::HasDecoration;
      option->palette.setColor(QPalette::Text, QColor(176, 0, 0));
    }
    if (!option->icon.isNull()) {
      option->features |= QStyleOptionViewItem::HasDecoration;
      option->decorationSize = QSize(EntryListModel::ThumbnailSide, EntryListModel::ThumbnailSide);
    }
  }
};

// A view index as a file row: through every proxy down to the model.
int fileRow(const QTableView* list, QModelIndex index) {
  for (auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()); proxy;
       proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
    index = proxy->mapToSource(index);
  return index.isValid() && index.model() == entryModel(list) ? index.row() : -1;
}

// A model index as the view shows it, up through every proxy; invalid when hidden.
QModelIndex shownIndex(const QTableView* list, QModelIndex index) {
  std::vector<const QAbstractProxyModel*> proxies;
  for (auto* proxy = qobject_cast<const QAbstractProxyModel*>(list->model()); proxy;
       proxy = qobject_cast<const QAbstractProxyModel*>(proxy->sourceModel()))
    proxies.push_back(proxy);
  for (auto it = proxies.rbegin(); it != proxies.rend() && index.isValid(); ++it) index = (*it)->mapFromSource(index);
  return index.isValid() && index.model() == list->model() ? index : QModelIndex();
}

EntryFilterModel* filterOf(const QTableView* list) {
  return list->findChild<EntryFilterModel*>(QString(), Qt::FindDirectChildrenOnly);
}

void attachFilter(QTableView* list) {
  EntryFilterModel* filter = filterOf(list);
  EntryListModel* model = entryModel(list);
  if (filter->sourceModel() != model) filter->setSourceModel(model);
}

void showEmptyListNote(QTableView* list);

// What the user has selected and where the current cell is, as file rows, so
// that they outlast a change of what the view shows.
struct ShownPlace {
  int selected = -1;
  int currentRow = -1;
  int currentColumn = 0;
};

ShownPlace shownPlace(const QTableView* list) {
  const QModelIndex current = list->currentIndex();
  return {selectedEntryRow(list), current.isValid() ? fileRow(list, current) : -1, current.column()};
}

// Where the row is still shown; the current cell after the selection, which
// moves it to the row's first column.
void restorePlace(QTableView* list, const ShownPlace& place) {
  EntryListModel* model = entryModel(list);
  if (place.selected != -1 && selectedEntryRow(list) != place.selected) {
    const QModelIndex shown = shownIndex(list, model->index(place.selected, 0));
    if (shown.isValid()) list->selectRow(shown.row());
  }
  if (place.currentRow != -1) {
    const QModelIndex shown = shownIndex(list, model->index(place.currentRow, place.currentColumn));
    if (shown.isValid()) list->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::NoUpdate);
  }
}

// The view shows the model itself while nothing is searched or sorted: the
// filter's map of the rows would only cost memory and a little time for each
// row added or removed. The filter is detached meanwhile, so it keeps no map.
void showThroughFilterWhenNeeded(QTableView* list) {
  EntryFilterModel* filter = filterOf(list);
  EntryListModel* model = entryModel(list);
  const bool needed = !filter->searchText().empty() || filter->sortColumn() != -1;
  QAbstractItemModel* wanted = needed ? static_cast<QAbstractItemModel*>(filter) : model;
  if (list->model() == wanted) return;
  const ShownPlace place = shownPlace(list);
  if (needed) attachFilter(list);
  list->setModel(wanted);
  if (!needed) filter->setSourceModel(nullptr);
  restorePlace(list, place);
  fitEntryColumns(list);  // a new model lays the header's sections out anew
  showEmptyListNote(list);
}

}  // namespace

void setupEntryList(QTableView* list) {
  auto* model = new EntryListModel(list);
  auto* filter = new EntryFilterModel(*model, list);
  filter->setSourceModel(nullptr);  // until a search or a sort needs it
  list->setModel(model);
  list->horizontalHeader()->setVisible(true);
  list->horizontalHeader()->setStretchLastSection(false);
  // A click sorts the view, never the rows themselves (EntryFilterModel).
  QHeaderView* header = list->horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(false);
  QObject::connect(header, &QHeaderView::sectionClicked, list, [list, filter, header](int column) {
    attachFilter(list);
    filter->cycleSort(column);
    showThroughFilterWhenNeeded(list);
    header->setSortIndicatorShown(filter->sortColumn() != -1);
    if (filter->sortColumn() != -1) header->setSortIndicator(filter->sortColumn(), filter->sortOrder());
  });
  list->verticalHeader()->setVisible(false);
  // Fixed rows let the view place any row by arithmetic, however many there are.
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  list->setItemDelegate(new EntryCellDelegate(list));
  fitEntryColumnsAlways(list, model);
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

EntryFilterModel* entryFilter(const QTableView* list) {
  return list->findChild<EntryFilterModel*>(QString(), Qt::FindDirectChildrenOnly);
}

void setEntrySearchText(QTableView* list, const Text& text) {
  EntryFilterModel* filter = entryFilter(list);
  if (!filter) return;
  // The selected row stays selected while it is shown.
  const ShownPlace place = shownPlace(list);
  if (!text.empty()) attachFilter(list);
  filter->setSearchText(text);
  showThroughFilterWhenNeeded(list);
  restorePlace(list, place);
}

void setEntryPictureFolders(QTableView* list, std::vector<FsPath> folders) {
  entryModel(list)->setPictureFolders(std::move(folders));
}

QString entryCellToolTip(const QTableView* list, int viewRow, int column) {
  const QModelIndex index = list->model()->index(viewRow, column);
  auto* delegate = dynamic_cast<EntryCellDelegate*>(list->itemDelegate());
  if (!index.isValid() || !delegate) return QString();
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.widget = list;
  option.rect = list->visualRect(index);
  option.font = list->font();
  option.fontMetrics = QFontMetrics(list->font());
  option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
  return delegate->toolTip(option, index);
}

namespace {

QLabel* emptyListLabel(const QTableView* list) {
  return list->viewport()->findChild<QLabel*>(QStringLiteral("标签列表说明"), Qt::FindDirectChildrenOnly);
}

void showEmptyListNote(QTableView* list) {
  QLabel* label = emptyListLabel(list);
  if (label) label->setVisible(!label->text().isEmpty() && list->model()->rowCount() == 0);
}

}  // namespace

void setEmptyListNote(QTableView* list, const QString& note) {
  QLabel* label = emptyListLabel(list);
  if (!label) {
    label = new QLabel(list->viewport());
    label->setObjectName(QStringLiteral("标签列表说明"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(list->viewport());
    layout->addWidget(label);
    // Both: the view shows one or the other.
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(entryModel(list)),
                                      static_cast<QAbstractItemModel*>(entryFilter(list))}) {
      if (!model) continue;
      for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(model, signal, label, [list] { showEmptyListNote(list); });
      QObject::connect(model, &QAbstractItemModel::modelReset, label, [list] { showEmptyListNote(list); });
      QObject::connect(model, &QAbstractItemModel::layoutChanged, label, [list] { showEmptyListNote(list); });
    }
  }
  label->setText(note);
  showEmptyListNote(list);
}

QString shownEmptyListNote(const QTableView* list) {
  QLabel* label = emptyListLabel(list);
  return label && !label->isHidden() ? label->text() : QString();
}

int selectedEntryRow(const QTableView* list) {
  const QModelIndexList cells = list->selectionModel()->selectedIndexes();
  return cells.isEmpty() ? -1 : fileRow(list, cells.first());
}

StyleEntry entryRow(const QTableView* list, int row) { return entryModel(list)->entry(row); }

std::vector<StyleEntry> entryRows(const QTableView* list) { return entryModel(list)->entries(); }

int entryRowCount(const QTableView* list) { return entryModel(list)->rowCount(); }

void replaceEntryRows(QTableView* list, std::vector<StyleEntry> entries) {
  entryModel(list)->replaceEntries(std::move(entries));
}

void clearEntryRows(QTableView* list) { entryModel(list)->replaceEntries({}); }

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
  const QModelIndex index = shownIndex(list, model->index(row, 0));
  if (!index.isValid()) {
    list->clearSelection();
    return;
  }
  list->selectRow(index.row());
  list->scrollTo(index);
}

}  // namespace quillora
