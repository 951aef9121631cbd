#pragma once
// Files that reach the main window from outside it: the command line's FILE
// and files dropped onto the window. A package is unpacked as File › 解包
// would, a description.xml or a project folder opened as File › 打开 would.
#include "project/text.h"

namespace quillora {

class MainWindow;

// `path` is absolute.
void openPathInWindow(MainWindow& window, const Text& path);

// Lets the window take a drop of one such file or folder; anything else is refused
// while it is dragged over the window, and so is everything while a dialog-mode
// window is open.
void acceptFileDrops(MainWindow& window);

}  // namespace quillora
