#include "preview/preview_pane.h"

#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <algorithm>

#include "app/main_window.h"
#include "app/window_layout_commands.h"
#include "preview/picture_loader_qt.h"
#include "preview/picture_surface_pane.h"
#include "project/encoding.h"
#include "project/file_system.h"
#include "project/paths.h"
#include "project/project_files.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"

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
  组合框预览图片 = placed(new QComboBox(画板预览区), "组合框预览图片", 4, 4, 150, 22);
  组合框预览图片->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  组合框预览图片->setToolTip(QStringLiteral("选择预览的图片（PageUp / PageDown）"));
  组合框预览图片->raise();
  动画框1->setFocusPolicy(Qt::ClickFocus);
  快捷键上一张 = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
  快捷键下一张 = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
  for (QShortcut* key : {快捷键上一张, 快捷键下一张}) key->setContext(Qt::WidgetWithChildrenShortcut);
  loader = new PictureLoader(this);
  // The surface moves and grows beneath it; the selector stays on top.
  动画框1->installEventFilter(this);
}

bool PreviewGroup::loading() const { return loader->pending() > 0; }

bool PreviewGroup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 动画框1 && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) 组合框预览图片->raise();
  return QGroupBox::eventFilter(watched, event);
}

namespace {

void setSurfaceTop(MainWindow& window, int top) {
  PictureSurface* surface = window.分组框预览()->动画框1;
  surface->move(surface->x(), top);
}

}  // namespace

namespace {

// The largest part of a picture that a surface may show at its own size, and
// the size it is reduced to for fitting: beyond any preview size, while an
// 8000 by 8000 picture stays well within memory.
constexpr int kShownSide = 2048;

Text noteFor(const Text& label, PictureReadResult result) {
  switch (result) {
    case PictureReadResult::Decoded: return Text();
    case PictureReadResult::Missing: return label + "不存在"_text;
    case PictureReadResult::Undecodable: return "无法显示"_text + label;
    case PictureReadResult::TooLarge: return label + "过大，无法显示"_text;
  }
  return Text();
}

}  // namespace

void showPreviewPicture(MainWindow& window, int index) {
  PreviewGroup& group = *window.分组框预览();
  if (index < 0 || index >= static_cast<int>(group.pictures.size())) return;
  if (group.组合框预览图片->currentIndex() != index) group.组合框预览图片->setCurrentIndex(index);
  const PreviewPicture picture = group.pictures[index];
  group.动画框1->destroyPicture(window.state.previewPicture);
  setSurfaceTop(window, 0);
  group.纵向滚动条1->setValue(0);
  const int ticket = ++group.loadTicket;
  if (!entryExists(picture.file)) {
    group.动画框1->setNote(toQString(noteFor(picture.label, PictureReadResult::Missing)));
    return;
  }
  const int id = window.state.previewPicture = group.动画框1->createPicture(0, 0);
  group.动画框1->setNote(QString());
  PictureReadOptions options;
  options.detailBound = options.overviewBound = QSize(kShownSide, kShownSide);
  // What is on the screen comes before thumbnails that may scroll into view.
  constexpr int kShownPriority = 100;
  group.loader->load(
      picture.file, options,
      [&group, ticket, id, label = picture.label](PictureFileRead read) {
        if (ticket != group.loadTicket) return;  // another picture was asked for meanwhile
        group.动画框1->setDecodedPicture(id, read.detail, read.overview);
        group.动画框1->setNote(toQString(noteFor(label, read.result)));
        emit group.pictureShown();
      },
      kShownPriority);
}

void loadPreview(MainWindow& window) {
  PreviewGroup& group = *window.分组框预览();
  group.pictures = listPreviewPictures(window.state.projectFolder);
  {
    const QSignalBlocker quiet(group.组合框预览图片);
    group.组合框预览图片->clear();
    for (const PreviewPicture& picture : group.pictures) group.组合框预览图片->addItem(toQString(picture.label));
    group.组合框预览图片->adjustSize();
  }
  showPreviewPicture(window, 0);
  group.show();
}

void stepPreviewPicture(MainWindow& window, int step) {
  PreviewGroup& group = *window.分组框预览();
  const int index = std::clamp(group.组合框预览图片->currentIndex() + step, 0, static_cast<int>(group.pictures.size()) - 1);
  if (index != group.组合框预览图片->currentIndex()) showPreviewPicture(window, index);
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
