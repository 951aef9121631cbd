#pragma once
// The entry list of the style page: the only store of a component's entries.
// The view shows an EntryListModel; rows are read and written here, one
// StyleEntry per row, in file order, whatever proxy sits in front of the model.
#include <vector>

#include "project/paths.h"
#include "styles/style_values.h"

class QString;
class QTableView;

namespace quillora {

class EntryFilterModel;
class EntryListModel;

// Four columns (name, kind, value, scope), a header row, single whole-row
// selection that stays visible without focus, grid lines, no in-place editing;
// the model is made here and belongs to the view.
void setupEntryList(QTableView* list);
EntryListModel* entryModel(const QTableView* list);
// The view's filter and sort; the search shows rows whose name or value holds it.
EntryFilterModel* entryFilter(const QTableView* list);
void setEntrySearchText(QTableView* list, const Text& text);
// Where the pictures of drawable values are looked for, first to last; set
// before a file's rows.
void setEntryPictureFolders(QTableView* list, std::vector<FsPath> folders);
// The tooltip of a cell as the view shows it (row as shown), empty for none.
QString entryCellToolTip(const QTableView* list, int viewRow, int column);

// A word across the list while it has no rows (why it has none); empty for none.
void setEmptyListNote(QTableView* list, const QString& note);
QString shownEmptyListNote(const QTableView* list);  // empty while rows show

int selectedEntryRow(const QTableView* list);  // the file row, -1 when none
StyleEntry entryRow(const QTableView* list, int row);
std::vector<StyleEntry> entryRows(const QTableView* list);  // a copy
int entryRowCount(const QTableView* list);
void replaceEntryRows(QTableView* list, std::vector<StyleEntry> entries);
void clearEntryRows(QTableView* list);
void removeEntryRow(QTableView* list, int row);
void setEntryName(QTableView* list, int row, const Text& name);
void setEntryKindValueScope(QTableView* list, int row, const Text& kind, const Text& value, const Text& scope);
void insertEntryRow(QTableView* list, int row, const StyleEntry& entry);
void setEntryRow(QTableView* list, int row, const StyleEntry& entry);
// Selects the file row and scrolls it into view; a row that does not exist clears the selection.
void selectEntryRow(QTableView* list, int row);

// The first row from the top whose name equals the text without regard to
// letter case, -1 when none.
int findEntryRowByName(const QTableView* list, const Text& name);

}  // namespace quillora
