#pragma once
// The style page's component selector and the loading and saving of the
// selected component's theme_values.xml through the entry list.
namespace quillora {

class MainWindow;

// Refills the selector from the open project's folder, shows the hint and
// empties the entry list; selects nothing.
void listStyleComponents(MainWindow& window);
// Replaces the entry list with the selected component's file.
void loadStyleValues(MainWindow& window);
// Writes every row of the entry list into the selected component's file.
void saveStyleValues(MainWindow& window);

}  // namespace quillora
