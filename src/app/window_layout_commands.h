#pragma once

namespace quillora {

class MainWindow;

// Places the two groups for the window's size and the preview resolution;
// changes nothing while no project is open.
void layoutMainWindow(MainWindow& window);
void setPreviewSize(MainWindow& window, int width, int height);
// Whether the wallpaper is scaled to the preview size, keeping its aspect
// ratio, or shown at its own size.
void setPreviewFitting(MainWindow& window, bool fit);
// The View menu checks the preview size shown.
void showPreviewSizeChecked(MainWindow& window);

}  // namespace quillora
