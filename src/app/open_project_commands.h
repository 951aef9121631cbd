#pragma once
#include "project/text.h"

namespace quillora {

class MainWindow;

// File › Open: the dialog, then openProject with the chosen file.
void openCommand(MainWindow& window);
// Makes the folder that holds the file the open project.
void openProject(MainWindow& window, const Text& filePath);
// Reloads every view of the open project.
void refreshProject(MainWindow& window);

}  // namespace quillora
