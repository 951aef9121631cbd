/*
 * Keeps style entries in a four-column QTableWidget, the cells themselves being the store. Writes
 * go through setCell, which puts the shown text and the raw bytes into a cell, and reads go
 * through cellText, which prefers the bytes. Whatever writes a row's kind or value ends with
 * updateSwatch, since the swatch depends on both. setupEntryList has to come first, as it makes
 * the columns the cells are placed in.
 */
#include "styles/entry_list_pane.h"

#include <QHeaderView>
#include <QColor>
#include <QTableWidget>

#include "app/qt_text_qt.h"
#include "styles/colour_value.h"

namespace quillora {
namespace {

// The values are the widget's column numbers and also index titles and widths in setupEntryList,
// so a new column needs an entry in both, before ColumnCount.
enum Column { NameColumn, KindColumn, ValueColumn, ScopeColumn, ColumnCount };

// The cell keeps the text's own bytes beside what it shows, so a row reads back
// exactly as it was stored even where the bytes are no valid character.
constexpr int kTextBytesRole = Qt::UserRole;

Text cellText(const QTableWidget* list, int row, int column) {
  const QTableWidgetItem* item = list->item(row, column);
  // A cell that was never filled has no item and reads as empty text.
  if (!item) return Text();
  const QVariant bytes = item->data(kTextBytesRole);
  // Empty bytes still make a valid QVariant, so a cell set to empty text returns here; the shown
  // text serves only an item that setCell did not fill.
  if (bytes.isValid()) return bytes.toByteArray().toStdString();
  return fromQString(item->text());
}

Qt::Alignment columnAlignment(int column) {
  return column == NameColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
}

// An existing cell is changed in place, so the row keeps its selection.
void setCell(QTableWidget* list, int row, int column, const Text& text) {
  QTableWidgetItem* item = list->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    item->setTextAlignment(columnAlignment(column));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    list->setItem(row, column, item);
  }
  item->setText(toQString(text));
  // The size is passed along, so a zero byte inside the text does not cut it short.
  item->setData(kTextBytesRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// A row of kind color whose value is a colour shows it beside the text.
void updateSwatch(QTableWidget* list, int row) {
  QTableWidgetItem* value = list->item(row, ValueColumn);
  if (!value) return;
  std::optional<std::uint32_t> colour;
  // The kind counts in any letter case, so "Color" matches too. For another kind, or a value that
  // does not parse, colour stays empty and the invalid QVariant below removes the swatch of an
  // earlier value.
  if (textLower(cellText(list, row, KindColumn)) == "color") colour = parseColourValue(cellText(list, row, ValueColumn));
  // The view draws a colour decoration as a small swatch of it.
  value->setData(Qt::DecorationRole, colour ? QVariant(QColor::fromRgba(*colour)) : QVariant());
}

// The swatch comes last because it reads the kind and the value back from the cells.
void fillRow(QTableWidget* list, int row, const StyleEntry& entry) {
  setCell(list, row, NameColumn, entry.name);
  setCell(list, row, KindColumn, entry.kind);
  setCell(list, row, ValueColumn, entry.value);
  setCell(list, row, ScopeColumn, entry.scope);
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
  list->setSortingEnabled(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(true);
  list->setWordWrap(false);
  // Without focus the selected row is painted from the inactive colours; copying the active ones
  // keeps it equally visible.
  QPalette palette = list->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  list->setPalette(palette);
}

int selectedEntryRow(const QTableWidget* list) {
  const QModelIndexList cells = list->selectionModel()->selectedIndexes();
  // With single selection of whole rows the selected cells share one row, so the first is enough.
  return cells.isEmpty() ? -1 : cells.first().row();
}

StyleEntry entryRow(const QTableWidget* list, int row) {
  return {cellText(list, row, NameColumn), cellText(list, row, KindColumn), cellText(list, row, ValueColumn),
          cellText(list, row, ScopeColumn)};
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
  // Dropping to no rows first discards the old items and the selection with them, so no swatch or
  // byte data outlives its entry.
  list->setRowCount(0);
  list->setRowCount(static_cast<int>(entries.size()));
  for (int row = 0; row < static_cast<int>(entries.size()); ++row) fillRow(list, row, entries[static_cast<std::size_t>(row)]);
  list->setUpdatesEnabled(true);
}

int appendEntryRow(QTableWidget* list, const StyleEntry& entry) {
  const int row = list->rowCount();
  list->insertRow(row);
  fillRow(list, row, entry);
  return row;
}

void setEntryName(QTableWidget* list, int row, const Text& name) { setCell(list, row, NameColumn, name); }

void setEntryKindValueScope(QTableWidget* list, int row, const Text& kind, const Text& value, const Text& scope) {
  setCell(list, row, KindColumn, kind);
  setCell(list, row, ValueColumn, value);
  setCell(list, row, ScopeColumn, scope);
  updateSwatch(list, row);
}

// Compares shown texts, so "Title" is found by "TITLE" and the topmost match wins. A row without a
// name item counts as having an empty name.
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
