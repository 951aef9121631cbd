#pragma once
// The entry dialog's helpers for the value: the colour picker, the warning
// while a value does not suit its kind, and the picture of a drawable.
namespace quillora {

class EntryWindow;

// Opens the colour picker on the value's colour and writes the choice into
// the value box, shaped like the value it replaces; cancelling changes nothing.
void pickEntryColour(EntryWindow& dialog);
// Shows or hides the swatch, the warning line and the picture for the kind
// and value as they now stand.
void showEntryValueHints(EntryWindow& dialog);

}  // namespace quillora
