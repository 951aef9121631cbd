#pragma once
// Undo and redo of the entry list. Each change is kept as whole rows and the
// index they stand at, and applied through the list's own row operations.
#include "shell/row_undo_qt.h"
#include "styles/style_values.h"

class QUndoStack;
class QTableView;

namespace quillora {

// One change of one row: before is absent for an added row, after for a deleted one.
using EntryChange = RowChange<StyleEntry>;

// Applies the change to the list and records it on the stack, so that undo
// restores the row as it was.
void pushEntryChange(QUndoStack* stack, QTableView* list, EntryChange change);

}  // namespace quillora
