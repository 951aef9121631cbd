#pragma once
// The File menu's unpack and pack commands: they ask for the package path and
// open the window that does the work, without waiting for it.
namespace quillora {

class MainWindow;

void unpackCommand(MainWindow& window);
void packCommand(MainWindow& window);

}  // namespace quillora
