#pragma once
// The wallpaper preview pane of the main window: loading the project's default
// wallpaper onto the surface and scrolling the surface with the wheel and the
// scroll bar.
namespace quillora {

class MainWindow;

// Pixels moved by one wheel step.
inline constexpr int kPreviewWheelStepPixels = 30;

void loadPreview(MainWindow& window);
// steps: the wheel's delta over 120, positive when turned away from the user.
void scrollPreviewByWheel(MainWindow& window, int steps);
void syncPreviewToScrollBar(MainWindow& window);
// Binds the surface's wheel and the scroll bar's user actions to the above.
void connectPreviewPane(MainWindow& window);

}  // namespace quillora
