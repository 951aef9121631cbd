#pragma once
// Adding, editing and deleting rows of the entry list through the entry dialog.
#include "styles/style_page.h"

namespace quillora {

class EntryWindow;

void addStyleEntry(StylePage& page, WindowServices& shell);
void editStyleEntry(StylePage& page, WindowServices& shell, EditTrigger trigger = EditTrigger::Button);
void deleteStyleEntry(StylePage& page, WindowServices& shell);
// The dialog's OK: checks the boxes, settles a duplicate name, changes the list, closes.
void commitStyleEntry(EntryWindow& dialog);

}  // namespace quillora
