/*
 * Wraps a pair of functions in a command for Qt's undo stack. The stack owns the pushed command,
 * so whatever the functions captured stays alive until the stack drops it and must not dangle
 * before then.
 */
#include "shell/row_undo_qt.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace quillora {
namespace {

class UndoableCommand : public QUndoCommand {
 public:
  UndoableCommand(const QString& text, std::function<void()> redo, std::function<void()> undo)
      : QUndoCommand(text), redo_(std::move(redo)), undo_(std::move(undo)) {}
  void redo() override { redo_(); }
  void undo() override { undo_(); }

 private:
  std::function<void()> redo_;
  std::function<void()> undo_;
};

}  // namespace

void pushUndoable(QUndoStack* stack, const QString& text, std::function<void()> redo, std::function<void()> undo) {
  stack->push(new UndoableCommand(text, std::move(redo), std::move(undo)));
}

}  // namespace quillora
