#pragma once
// The wallpaper preview group of the main window: its form, loading the
// project's default wallpaper onto the surface, and scrolling the surface with
// the wheel and the scroll bar.
#include <QGroupBox>

class QScrollBar;

namespace quillora {

class MainWindow;
class PictureSurface;

class PreviewGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit PreviewGroup(QWidget* parent = nullptr);

  QWidget* 画板预览区 = nullptr;  // clips the surface to what is visible
  PictureSurface* 动画框1 = nullptr;
  QScrollBar* 纵向滚动条1 = nullptr;
};

// Pixels moved by one wheel step.
inline constexpr int kPreviewWheelStepPixels = 30;

void loadPreview(MainWindow& window);
// Whether the wallpaper is scaled to the preview size, keeping its aspect
// ratio, or shown at its own size.
void setPreviewFitting(MainWindow& window, bool fit);
// steps: the wheel's delta over 120, positive when turned away from the user.
void scrollPreviewByWheel(MainWindow& window, int steps);
void syncPreviewToScrollBar(MainWindow& window);

}  // namespace quillora
