#pragma once
// The wallpaper preview group of the main window: its form, loading the
// project's default wallpaper onto the surface, and scrolling the surface with
// the wheel and the scroll bar.
#include <QGroupBox>
#include <vector>

#include "preview/preview_pictures.h"

class QComboBox;
class QScrollBar;
class QShortcut;

namespace quillora {

class MainWindow;
class PictureLoader;
class PictureSurface;

class PreviewGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit PreviewGroup(QWidget* parent = nullptr);

  QWidget* 画板预览区 = nullptr;  // clips the surface to what is visible
  PictureSurface* 动画框1 = nullptr;
  QScrollBar* 纵向滚动条1 = nullptr;
  // Which of the project's pictures the surface shows; over the viewport's
  // top-left corner. PageUp and PageDown step through it.
  QComboBox* 组合框预览图片 = nullptr;
  QShortcut* 快捷键上一张 = nullptr;
  QShortcut* 快捷键下一张 = nullptr;

  PictureLoader* loader = nullptr;  // decodes off the GUI thread
  std::vector<PreviewPicture> pictures;  // what the selector offers
  int loadTicket = 0;  // the picture being read; older results are dropped
  bool loading() const;

 signals:
  void pictureShown();  // a read ended and the surface shows its outcome

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Pixels moved by one wheel step.
inline constexpr int kPreviewWheelStepPixels = 30;

// Offers the project's pictures and starts reading the wallpaper; the
// surface shows it once it is decoded.
void loadPreview(MainWindow& window);
// Shows the selector's picture `index` (its list order), read anew.
void showPreviewPicture(MainWindow& window, int index);
// PageUp and PageDown: the one before or after, stopping at either end.
void stepPreviewPicture(MainWindow& window, int step);
// Whether the wallpaper is scaled to the preview size, keeping its aspect
// ratio, or shown at its own size.
void setPreviewFitting(MainWindow& window, bool fit);
// steps: the wheel's delta over 120, positive when turned away from the user.
void scrollPreviewByWheel(MainWindow& window, int steps);
void syncPreviewToScrollBar(MainWindow& window);

}  // namespace quillora
