#pragma once
// The File menu's unpack and pack commands: they ask for the package path and
// open the window that does the work, without waiting for it.
#include "project/text.h"

namespace quillora {

class MainWindow;
class PackWindow;
class UnpackWindow;

// The windows over the main window, not shown yet; a finished unpack opens
// its project there.
UnpackWindow* makeUnpackWindow(MainWindow& window, const Text& packagePath);
PackWindow* makePackWindow(MainWindow& window, const Text& packagePath);

void unpackCommand(MainWindow& window);
void packCommand(MainWindow& window);

}  // namespace quillora
