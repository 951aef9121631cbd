#pragma once
// Undo and redo for the lists edited row by row: a change is kept as the whole
// row before and after, at the index it stands at, and applied through the
// list's own row operations.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QUndoStack;

namespace quillora {

// One change of one row: before is absent for an added row, after for a deleted one.
template <typename Row>
struct RowChange {
  int row = -1;
  std::optional<Row> before;
  std::optional<Row> after;
};

// Turns the row at `row` from `from` into `to`, each absent meaning no row there.
template <typename Row>
using ApplyRowChange = std::function<void(int row, const std::optional<Row>& from, const std::optional<Row>& to)>;

// Pushes a command that runs `redo` as it is pushed and on every redo, and
// `undo` on every undo.
void pushUndoable(QUndoStack* stack, const QString& text, std::function<void()> redo, std::function<void()> undo);

// Applies the change and records it, with the text the edit menu's undo names it by.
template <typename Row>
void pushRowChange(QUndoStack* stack, RowChange<Row> change, ApplyRowChange<Row> apply, const QString& text = {}) {
  auto kept = std::make_shared<const RowChange<Row>>(std::move(change));
  pushUndoable(
      stack, text, [kept, apply] { apply(kept->row, kept->before, kept->after); },
      [kept, apply] { apply(kept->row, kept->after, kept->before); });
}

}  // namespace quillora
