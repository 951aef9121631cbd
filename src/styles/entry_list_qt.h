#pragma once
// The entry list of the style page: the only store of a component's entries.
// Rows are read and written here, one StyleEntry per row, in list order.
#include <vector>

#include "styles/style_values.h"

class QTableWidget;

namespace quillora {

// Four columns (name, kind, value, scope), a header row, single whole-row
// selection that stays visible without focus, grid lines, no in-place editing.
void setupEntryList(QTableWidget* list);

int selectedEntryRow(const QTableWidget* list);  // -1 when none
StyleEntry entryRow(const QTableWidget* list, int row);
std::vector<StyleEntry> entryRows(const QTableWidget* list);
void replaceEntryRows(QTableWidget* list, const std::vector<StyleEntry>& entries);
int appendEntryRow(QTableWidget* list, const StyleEntry& entry);
void insertEntryRow(QTableWidget* list, int row, const StyleEntry& entry);
void removeEntryRow(QTableWidget* list, int row);
void setEntryRow(QTableWidget* list, int row, const StyleEntry& entry);
// Selects the row and scrolls it into view; a row that does not exist clears the selection.
void selectEntryRow(QTableWidget* list, int row);
void setEntryName(QTableWidget* list, int row, const Text& name);
void setEntryKindValueScope(QTableWidget* list, int row, const Text& kind, const Text& value, const Text& scope);

// The first row from the top whose name equals the text without regard to
// letter case, -1 when none.
int findEntryRowByName(const QTableWidget* list, const Text& name);

}  // namespace quillora
