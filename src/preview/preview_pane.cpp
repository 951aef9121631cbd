#include "preview/preview_pane.h"

#include <QGroupBox>
#include <QScrollBar>
#include <algorithm>

#include "app/main_window.h"
#include "preview/picture_surface_pane.h"
#include "project/file_system.h"
#include "project/files.h"
#include "project/paths.h"

namespace quillora {

namespace {

void setSurfaceTop(MainWindow& window, int top) { window.动画框1->move(window.动画框1->x(), top); }

}  // namespace

void loadPreview(MainWindow& window) {
  const Text file = window.state.projectFolder + "/wallpaper/default_wallpaper.jpg";
  window.动画框1->destroyPicture(window.state.previewPicture);
  setSurfaceTop(window, 0);
  window.纵向滚动条1->setValue(0);
  if (entryExists(toFsPath(file))) {
    window.state.previewPicture = window.动画框1->createPicture(0, 0);
    window.动画框1->setPicture(window.state.previewPicture, readWholeFile(file, kPictureReadLimit));
  }
  window.分组框预览->show();
}

void scrollPreviewByWheel(MainWindow& window, int steps) {
  QScrollBar* bar = window.纵向滚动条1;
  if (!bar->isEnabled()) return;
  const long long wanted = static_cast<long long>(bar->value()) - static_cast<long long>(steps) * kPreviewWheelStepPixels;
  const int position = static_cast<int>(std::clamp<long long>(wanted, 0, std::max(bar->maximum(), 0)));
  bar->setValue(position);
  setSurfaceTop(window, -position);
}

void syncPreviewToScrollBar(MainWindow& window) {
  // While a user action is being reported the slider position is already the
  // new one and the value not yet; at any other time the two agree.
  setSurfaceTop(window, -window.纵向滚动条1->sliderPosition());
}

void connectPreviewPane(MainWindow& window) {
  MainWindow* target = &window;
  QObject::connect(window.动画框1, &PictureSurface::wheelSteps, &window,
                   [target](int steps) { scrollPreviewByWheel(*target, steps); });
  // User actions only: valueChanged would also report the positions that the
  // program sets.
  QObject::connect(window.纵向滚动条1, &QScrollBar::actionTriggered, &window,
                   [target](int) { syncPreviewToScrollBar(*target); });
  QObject::connect(window.纵向滚动条1, &QScrollBar::sliderMoved, &window,
                   [target](int) { syncPreviewToScrollBar(*target); });
}

}  // namespace quillora
