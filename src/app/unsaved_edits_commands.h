#pragma once
// The question asked before unsaved edits of the pages would be lost, and
// undo and redo of the entry list and of the pictures.
#include "project/text.h"
#include "shell/window_services_qt.h"

namespace quillora {

class MainWindow;

bool hasUnsavedEdits(MainWindow& window, EditedPages pages);

// Asks 保存 / 不保存 / 取消 when the given pages hold unsaved edits; nothing
// is asked when they hold none. True when the caller may go on: the edits
// were saved or are to be dropped. False on 取消, or when a save did not
// happen (its own message has been shown), so nothing is lost.
bool settleUnsavedEdits(MainWindow& window, const Text& caption, EditedPages pages);

// Before packing: edits not saved yet are offered for saving, since the
// package takes the files as they are on disk. False on 取消.
bool offerSavingBeforePacking(MainWindow& window);

void undoEntryChange(MainWindow& window);
void redoEntryChange(MainWindow& window);
// Undo and redo act while the style page is shown and have something to do.
void showUndoState(MainWindow& window);

}  // namespace quillora
