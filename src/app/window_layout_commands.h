#pragma once

namespace quillora {

class MainWindow;

// Places the two groups for the window's size and the preview resolution;
// changes nothing while no project is open.
void layoutMainWindow(MainWindow& window);
void setPreviewSize(MainWindow& window, int width, int height);
// The View menu checks the preview size shown.
void showPreviewSizeChecked(MainWindow& window);

}  // namespace quillora
