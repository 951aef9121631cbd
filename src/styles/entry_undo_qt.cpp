#include "styles/entry_undo_qt.h"

#include <QTableView>
#include <QUndoCommand>
#include <QUndoStack>

#include "styles/entry_list_qt.h"

namespace quillora {
namespace {

// Turns the row at `row` from `from` into `to`, each absent meaning no row there,
// and selects what stands there afterwards.
void applyRow(QTableView* list, int row, const std::optional<StyleEntry>& from, const std::optional<StyleEntry>& to) {
  if (!from && to) insertEntryRow(list, row, *to);
  else if (from && !to) removeEntryRow(list, row);
  else if (to) setEntryRow(list, row, *to);
  selectEntryRow(list, to ? row : -1);
}

class EntryChangeCommand : public QUndoCommand {
 public:
  EntryChangeCommand(QTableView* list, EntryChange change) : list_(list), change_(std::move(change)) {}
  void redo() override { applyRow(list_, change_.row, change_.before, change_.after); }
  void undo() override { applyRow(list_, change_.row, change_.after, change_.before); }

 private:
  QTableView* list_;
  EntryChange change_;
};

}  // namespace

void pushEntryChange(QUndoStack* stack, QTableView* list, EntryChange change) {
  // The command applies itself as it is pushed; the first application keeps
  // the selection as the editing commands leave it, except that a new row is
  // selected and scrolled to, so the user sees where it went.
  auto* command = new EntryChangeCommand(list, change);
  const int selected = selectedEntryRow(list);
  stack->push(command);
  if (!change.after) list->clearSelection();
  else if (change.before) selectEntryRow(list, selected);
}

}  // namespace quillora
