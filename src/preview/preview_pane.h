#pragma once
// The wallpaper preview group of the main window: its form, loading the
// project's default wallpaper onto the surface, and scrolling the surface with
// the wheel and the scroll bar. The group keeps its controls to itself:
// operations call its verbs, and the window's command table listens to its
// signals.
#include <QGroupBox>
#include <QSize>
#include <vector>

#include "preview/preview_pictures.h"
#include "shell/window_services_qt.h"

class QComboBox;
class QScrollBar;
class QShortcut;

namespace quillora {

class PictureLoader;
class PictureSurface;

// Where the window's layout puts the group's parts. Heights count only when
// the group is shown; the surface is at the top, without a thumb, when
// nothing scrolls.
struct PreviewPlacement {
  int groupWidth = 0, groupHeight = 0;
  int viewportWidth = 0, viewportHeight = 0;
  QSize surfaceSize;
  int scrollBarLeft = 0, scrollBarHeight = 0;
  bool shown = false;
  bool scrolls = false;
  int scrollMaximum = 0, scrollPosition = 0;
};

class PreviewGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit PreviewGroup(QWidget* parent = nullptr);

  // The selector offers these, none read yet.
  void offerPictures(std::vector<PreviewPicture> pictures);
  const std::vector<PreviewPicture>& pictures() const { return pictures_; }
  int shownIndex() const;  // the selector's, -1 when it offers nothing
  // Shows the picture `index` (its list order), read anew on a worker, at
  // the top; the surface's object `pictureId` gives way to the new one's.
  void showPicture(int index, int& pictureId);
  bool loading() const;

  // Whether the wallpaper is scaled to the preview size, keeping its aspect
  // ratio, or shown at its own size.
  void setFitting(bool fit);
  bool fitting() const;
  int surfaceTop() const;
  void place(const PreviewPlacement& placement);

  bool scrollEnabled() const;
  int scrollPosition() const;
  int scrollMaximum() const;
  // The bar at `position`, the surface moved up by as much.
  void scrollTo(int position);
  void moveSurfaceTop(int top);

 signals:
  void pictureShown();  // a read ended and the surface shows its outcome
  void pictureChosen(int index);  // in the selector
  void pictureStepRequested(int step);  // PageUp (-1) and PageDown (1)
  // steps: the wheel's delta over 120, positive when turned away from the user.
  void wheelTurned(int steps);
  // The user moved the bar; while that is reported the slider position is
  // already the new one and the value not yet.
  void scrollBarMoved(int sliderPosition);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* 画板预览区 = nullptr;  // clips the surface to what is visible
  PictureSurface* 动画框1 = nullptr;
  QScrollBar* 纵向滚动条1 = nullptr;
  // Which of the project's pictures the surface shows; over the viewport's
  // top-left corner. PageUp and PageDown step through it.
  QComboBox* 组合框预览图片 = nullptr;
  QShortcut* 快捷键上一张 = nullptr;
  QShortcut* 快捷键下一张 = nullptr;

  PictureLoader* loader_ = nullptr;  // decodes off the GUI thread
  std::vector<PreviewPicture> pictures_;  // what the selector offers
  int loadTicket_ = 0;  // the picture being read; older results are dropped
};

// Pixels moved by one wheel step.
inline constexpr int kPreviewWheelStepPixels = 30;

// Offers the project's pictures and starts reading the wallpaper; the
// surface shows it once it is decoded.
void loadPreview(PreviewGroup& group, WindowServices& shell);
// Shows the selector's picture `index` (its list order), read anew.
void showPreviewPicture(PreviewGroup& group, WindowServices& shell, int index);
// PageUp and PageDown: the one before or after, stopping at either end.
void stepPreviewPicture(PreviewGroup& group, WindowServices& shell, int step);
void scrollPreviewByWheel(PreviewGroup& group, int steps);
void syncPreviewToScrollBar(PreviewGroup& group, int sliderPosition);

}  // namespace quillora
