#include "styles/entry_list_qt.h"

#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "app/qt_text_qt.h"
#include "styles/colour_value.h"

namespace quillora {
namespace {

enum Column { NameColumn, KindColumn, ValueColumn, ScopeColumn, ColumnCount };

// The cell keeps the text's own bytes beside what it shows, so a row reads back
// exactly as it was stored even where the bytes are no valid character.
constexpr int kTextBytesRole = Qt::UserRole;
// The name cell also carries what the row keeps of its tag beyond the columns.
constexpr int kAttributesRole = Qt::UserRole + 1;
constexpr int kLoadedIndexRole = Qt::UserRole + 2;

Text cellText(const QTableWidget* list, int row, int column) {
  const QTableWidgetItem* item = list->item(row, column);
  if (!item) return Text();
  const QVariant bytes = item->data(kTextBytesRole);
  if (bytes.isValid()) return bytes.toByteArray().toStdString();
  return fromQString(item->text());
}

Qt::Alignment columnAlignment(int column) {
  return column == NameColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
}

// An existing cell is changed in place, so the row keeps its selection.
void setCell(QTableWidget* list, int row, int column, const Text& text) {
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  if (QTableWidgetItem* item = list->item(row, column)) {
    item->setText(toQString(text));
    item->setData(kTextBytesRole, bytes);
    return;
  }
  // A new cell is filled before it joins the list, which then announces it once.
  auto* item = new QTableWidgetItem(toQString(text));
  item->setTextAlignment(columnAlignment(column));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setData(kTextBytesRole, bytes);
  list->setItem(row, column, item);
}

// A row of kind color whose value is a colour shows it beside the text.
void updateSwatch(QTableWidget* list, int row) {
  QTableWidgetItem* value = list->item(row, ValueColumn);
  if (!value) return;
  std::optional<std::uint32_t> colour;
  if (textLower(cellText(list, row, KindColumn)) == "color") colour = parseColourValue(cellText(list, row, ValueColumn));
  // The view draws a colour decoration as a small swatch of it.
  value->setData(Qt::DecorationRole, colour ? QVariant(QColor::fromRgba(*colour)) : QVariant());
}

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
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.typeId() == QMetaType::QColor) option->icon = swatchIcon(decoration.value<QColor>());
  }
};

void fillRow(QTableWidget* list, int row, const StyleEntry& entry) {
  setCell(list, row, NameColumn, entry.name);
  setCell(list, row, KindColumn, entry.kind);
  setCell(list, row, ValueColumn, entry.value);
  setCell(list, row, ScopeColumn, entry.scope);
  QTableWidgetItem* name = list->item(row, NameColumn);
  if (!entry.attributes.empty())
    name->setData(kAttributesRole, QByteArray(entry.attributes.data(), static_cast<qsizetype>(entry.attributes.size())));
  name->setData(kLoadedIndexRole, entry.loadedIndex);
  updateSwatch(list, row);
}

}  // namespace

void setupEntryList(QTableWidget* list) {
  list->setColumnCount(ColumnCount);
  const char* titles[ColumnCount] = {"条目名称", "类型", "值", "作用范围"};
  const int widths[ColumnCount] = {160, 60, 90, 65};
  for (int column = 0; column < ColumnCount; ++column) {
    auto* header = new QTableWidgetItem(QString::fromUtf8(titles[column]));
    header->setTextAlignment(columnAlignment(column));
    list->setHorizontalHeaderItem(column, header);
    list->setColumnWidth(column, widths[column]);
  }
  list->horizontalHeader()->setVisible(true);
  list->horizontalHeader()->setStretchLastSection(false);
  list->horizontalHeader()->setSectionsClickable(false);  // nothing sorts the list
  list->horizontalHeader()->setHighlightSections(false);
  list->verticalHeader()->setVisible(false);
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  list->setItemDelegateForColumn(ValueColumn, new SwatchDelegate(list));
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

int selectedEntryRow(const QTableWidget* list) {
  const QModelIndexList cells = list->selectionModel()->selectedIndexes();
  return cells.isEmpty() ? -1 : cells.first().row();
}

StyleEntry entryRow(const QTableWidget* list, int row) {
  StyleEntry entry{cellText(list, row, NameColumn), cellText(list, row, KindColumn), cellText(list, row, ValueColumn),
                   cellText(list, row, ScopeColumn)};
  if (const QTableWidgetItem* name = list->item(row, NameColumn)) {
    entry.attributes = name->data(kAttributesRole).toByteArray().toStdString();
    const QVariant loaded = name->data(kLoadedIndexRole);
    entry.loadedIndex = loaded.isValid() ? loaded.toInt() : -1;
  }
  return entry;
}

std::vector<StyleEntry> entryRows(const QTableWidget* list) {
  const int count = list->rowCount();
  std::vector<StyleEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) entries.push_back(entryRow(list, row));
  return entries;
}

void replaceEntryRows(QTableWidget* list, const std::vector<StyleEntry>& entries) {
  list->setUpdatesEnabled(false);
  list->setRowCount(0);
  list->setRowCount(static_cast<int>(entries.size()));
  // The view already knows the rows; telling it of every new cell on the way
  // costs more than the cells themselves, and it repaints once at the end.
  const bool wasBlocked = list->model()->blockSignals(true);
  for (int row = 0; row < static_cast<int>(entries.size()); ++row) fillRow(list, row, entries[static_cast<std::size_t>(row)]);
  list->model()->blockSignals(wasBlocked);
  list->setUpdatesEnabled(true);
  list->viewport()->update();
}

int appendEntryRow(QTableWidget* list, const StyleEntry& entry) {
  const int row = list->rowCount();
  list->insertRow(row);
  fillRow(list, row, entry);
  return row;
}

void insertEntryRow(QTableWidget* list, int row, const StyleEntry& entry) {
  list->insertRow(row);
  fillRow(list, row, entry);
}

void removeEntryRow(QTableWidget* list, int row) { list->removeRow(row); }

void setEntryRow(QTableWidget* list, int row, const StyleEntry& entry) { fillRow(list, row, entry); }

void selectEntryRow(QTableWidget* list, int row) {
  if (row < 0 || row >= list->rowCount()) {
    list->clearSelection();
    return;
  }
  list->selectRow(row);
  list->scrollToItem(list->item(row, NameColumn));
}

void setEntryName(QTableWidget* list, int row, const Text& name) { setCell(list, row, NameColumn, name); }

void setEntryKindValueScope(QTableWidget* list, int row, const Text& kind, const Text& value, const Text& scope) {
  setCell(list, row, KindColumn, kind);
  setCell(list, row, ValueColumn, value);
  setCell(list, row, ScopeColumn, scope);
  updateSwatch(list, row);
}

int findEntryRowByName(const QTableWidget* list, const Text& name) {
  const QString wanted = toQString(name);
  const int count = list->rowCount();
  for (int row = 0; row < count; ++row) {
    const QTableWidgetItem* item = list->item(row, NameColumn);
    const QString rowName = item ? item->text() : QString();
    if (rowName.compare(wanted, Qt::CaseInsensitive) == 0) return row;
  }
  return -1;
}

}  // namespace quillora
