#pragma once
// The widths of the entry list's columns: name, kind and scope as wide as what
// they hold, within bounds, and the value column the rest of the list, so it
// grows and shrinks with the window. A column the user has dragged keeps the
// width the user gave it.
#include <vector>

class QAbstractItemModel;
class QTableView;

namespace quillora {

// `rows`: the model under whatever proxy the list shows.
void fitEntryColumnsAlways(QTableView* list, QAbstractItemModel* rows);
// Lays the columns out again now (the list does so by itself as its rows and
// its size change).
void fitEntryColumns(QTableView* list);
// One width per column, 0 where the column fits itself.
std::vector<int> userEntryColumnWidths(const QTableView* list);
void setUserEntryColumnWidths(QTableView* list, const std::vector<int>& widths);

}  // namespace quillora
