#include "styles/entry_undo_qt.h"

#include <QTableView>

#include "styles/entry_list_qt.h"

namespace quillora {

void pushEntryChange(QUndoStack* stack, QTableView* list, EntryChange change) {
  // The command applies itself as it is pushed; the first application keeps
  // the selection as the editing commands leave it, except that a new row is
  // selected and scrolled to, so the user sees where it went.
  const bool removes = !change.after;
  const bool replaces = change.before && change.after;
  const int selected = selectedEntryRow(list);
  pushRowChange<StyleEntry>(
      stack, std::move(change),
      // Each application selects what stands at the row afterwards.
      [list](int row, const std::optional<StyleEntry>& from, const std::optional<StyleEntry>& to) {
        if (!from && to) insertEntryRow(list, row, *to);
        else if (from && !to) removeEntryRow(list, row);
        else if (to) setEntryRow(list, row, *to);
        selectEntryRow(list, to ? row : -1);
      });
  if (removes) list->clearSelection();
  else if (replaces) selectEntryRow(list, selected);
}

}  // namespace quillora
