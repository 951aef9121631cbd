#pragma once
// Adding, editing and deleting rows of the entry list through the entry dialog.
namespace quillora {

class MainWindow;
class EntryWindow;

// The edit button warns when no row is selected; a double-click on the list stays silent.
enum class EditTrigger { Button, DoubleClick };

void addStyleEntry(MainWindow& window);
void editStyleEntry(MainWindow& window, EditTrigger trigger = EditTrigger::Button);
void deleteStyleEntry(MainWindow& window);
// The dialog's OK: checks the boxes, settles a duplicate name, changes the list, closes.
void commitStyleEntry(EntryWindow& dialog);

}  // namespace quillora
