#include "preview/preview_pane.h"

#include <QScrollBar>
#include <algorithm>

#include "app/main_window.h"
#include "app/widgets_qt.h"
#include "app/window_layout_commands.h"
#include "preview/picture_surface_pane.h"
#include "project/file_system.h"
#include "project/files.h"
#include "project/paths.h"
#include "project/project_files.h"

namespace quillora {

PreviewGroup::PreviewGroup(QWidget* parent) : QGroupBox(QStringLiteral("预览"), parent) {
  setObjectName(QStringLiteral("分组框预览"));
  画板预览区 = placed(new QWidget(this), "画板预览区", 8, 16, 392, 192);
  动画框1 = placed(new PictureSurface(画板预览区), "动画框1", 0, 0, 232, 152);
  纵向滚动条1 = placed(new QScrollBar(Qt::Vertical, 画板预览区), "纵向滚动条1", 256, 0, 18, 120);
  纵向滚动条1->setRange(0, 100);
  纵向滚动条1->setValue(0);
  纵向滚动条1->setSingleStep(1);
  纵向滚动条1->setPageStep(10);
  纵向滚动条1->setTracking(true);
}

namespace {

void setSurfaceTop(MainWindow& window, int top) {
  PictureSurface* surface = window.分组框预览()->动画框1;
  surface->move(surface->x(), top);
}

}  // namespace

void loadPreview(MainWindow& window) {
  PreviewGroup& group = *window.分组框预览();
  const Text file = wallpaperPath(window.state.projectFolder);
  group.动画框1->destroyPicture(window.state.previewPicture);
  setSurfaceTop(window, 0);
  group.纵向滚动条1->setValue(0);
  const char* note = "壁纸不存在";
  if (entryExists(toFsPath(file))) {
    window.state.previewPicture = group.动画框1->createPicture(0, 0);
    group.动画框1->setPicture(window.state.previewPicture, readWholeFile(file, kPictureReadLimit));
    note = group.动画框1->hasPicture(window.state.previewPicture) ? "" : "无法显示壁纸";
  }
  // A missing and an undecodable wallpaper would both be plain grey.
  group.动画框1->setNote(QString::fromUtf8(note));
  group.show();
}

// Fitting, the surface takes the whole visible area: the layout sizes it.
void setPreviewFitting(MainWindow& window, bool fit) {
  window.分组框预览()->动画框1->setFitting(fit);
  layoutMainWindow(window);
}

void scrollPreviewByWheel(MainWindow& window, int steps) {
  QScrollBar* bar = window.分组框预览()->纵向滚动条1;
  if (!bar->isEnabled()) return;
  const long long wanted = static_cast<long long>(bar->value()) - static_cast<long long>(steps) * kPreviewWheelStepPixels;
  const int position = static_cast<int>(std::clamp<long long>(wanted, 0, std::max(bar->maximum(), 0)));
  bar->setValue(position);
  setSurfaceTop(window, -position);
}

void syncPreviewToScrollBar(MainWindow& window) {
  // While a user action is being reported the slider position is already the
  // new one and the value not yet; at any other time the two agree.
  setSurfaceTop(window, -window.分组框预览()->纵向滚动条1->sliderPosition());
}

}  // namespace quillora
