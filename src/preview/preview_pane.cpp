/*
 * Runs the preview box: a selector of pictures, a surface that shows the chosen one, and a scroll
 * bar that moves the surface up and down. offerPictures must fill the list before showPicture can
 * take an index from it. showPicture starts a load on a worker, and the result reaches the surface
 * later, unless a newer request has replaced it. The free functions at the end join the box to the
 * window's state, which holds the id of the shown picture object.
 */
#include "preview/preview_pane.h"

#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <algorithm>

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
  // The keys work only while focus is within the group; the click focus given to the surface lets
  // a click on it count.
  for (QShortcut* key : {快捷键上一张, 快捷键下一张}) key->setContext(Qt::WidgetWithChildrenShortcut);
  loader_ = new PictureLoader(this);
  // The surface moves and grows beneath it; the selector stays on top.
  动画框1->installEventFilter(this);
  connect(动画框1, &PictureSurface::wheelSteps, this, &PreviewGroup::wheelTurned);
  // User actions only: valueChanged would also report the positions that the
  // program sets.
  connect(纵向滚动条1, &QScrollBar::actionTriggered, this, [this](int) { emit scrollBarMoved(纵向滚动条1->sliderPosition()); });
  // sliderPosition is read because Qt emits actionTriggered before value takes the new position.
  connect(纵向滚动条1, &QScrollBar::sliderMoved, this, [this](int) { emit scrollBarMoved(纵向滚动条1->sliderPosition()); });
  connect(组合框预览图片, qOverload<int>(&QComboBox::activated), this, &PreviewGroup::pictureChosen);
  connect(快捷键上一张, &QShortcut::activated, this, [this] { emit pictureStepRequested(-1); });
  connect(快捷键下一张, &QShortcut::activated, this, [this] { emit pictureStepRequested(1); });
}

bool PreviewGroup::loading() const { return loader_->pending() > 0; }

bool PreviewGroup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 动画框1 && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) 组合框预览图片->raise();
  return QGroupBox::eventFilter(watched, event);
}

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

void PreviewGroup::offerPictures(std::vector<PreviewPicture> pictures) {
  pictures_ = std::move(pictures);
  // Refilling changes the current index, and listeners must not take that for a choice. The first
  // item added becomes index 0 by itself.
  const QSignalBlocker quiet(组合框预览图片);
  组合框预览图片->clear();
  for (const PreviewPicture& picture : pictures_) 组合框预览图片->addItem(toQString(picture.label));
  组合框预览图片->adjustSize();
}

int PreviewGroup::shownIndex() const { return 组合框预览图片->currentIndex(); }

// pictureId goes in as the object to remove and comes out as the new one. When the file is missing
// it stays as it was; it then names no object, and destroying it again does nothing.
void PreviewGroup::showPicture(int index, int& pictureId) {
  if (index < 0 || index >= static_cast<int>(pictures_.size())) return;
  if (组合框预览图片->currentIndex() != index) 组合框预览图片->setCurrentIndex(index);
  const PreviewPicture picture = pictures_[index];
  动画框1->destroyPicture(pictureId);
  moveSurfaceTop(0);
  纵向滚动条1->setValue(0);
  // Raised before the file is looked for, so a missing picture also cancels the load before it:
  // that load holds, say, 1, finds 2 here and returns without touching the note.
  const int ticket = ++loadTicket_;
  if (!entryExists(picture.file)) {
    动画框1->setNote(toQString(noteFor(picture.label, PictureReadResult::Missing)));
    return;
  }
  const int id = pictureId = 动画框1->createPicture(0, 0);
  动画框1->setNote(QString());
  PictureReadOptions options;
  options.detailBound = options.overviewBound = QSize(kShownSide, kShownSide);
  // What is on the screen comes before thumbnails that may scroll into view.
  constexpr int kShownPriority = 100;
  // The callback runs on the loader's thread, and the loader is a child of this group, so no
  // result arrives after the group is gone. After a failed read the images are null and the note
  // tells why.
  loader_->load(
      picture.file, options,
      [this, ticket, id, label = picture.label](PictureFileRead read) {
        if (ticket != loadTicket_) return;  // another picture was asked for meanwhile
        动画框1->setDecodedPicture(id, read.detail, read.overview);
        动画框1->setNote(toQString(noteFor(label, read.result)));
        emit pictureShown();
      },
      kShownPriority);
}

void PreviewGroup::setFitting(bool fit) { 动画框1->setFitting(fit); }
bool PreviewGroup::fitting() const { return 动画框1->fitting(); }
int PreviewGroup::surfaceTop() const { return 动画框1->y(); }

// Widths are set even when the group is to be hidden, heights only when it is shown. The bar's
// visibility follows the fitting state, so setFitting comes before this call.
void PreviewGroup::place(const PreviewPlacement& p) {
  动画框1->resize(p.surfaceSize);
  画板预览区->resize(p.viewportWidth, 画板预览区->height());
  纵向滚动条1->move(p.scrollBarLeft, 纵向滚动条1->y());
  纵向滚动条1->setVisible(!动画框1->fitting());
  resize(p.groupWidth, height());
  if (!p.shown) {
    hide();
    return;
  }
  画板预览区->resize(画板预览区->width(), p.viewportHeight);
  纵向滚动条1->resize(纵向滚动条1->width(), p.scrollBarHeight);
  resize(width(), p.groupHeight);
  if (!p.scrolls) {
    // Nothing to scroll: no thumb either.
    纵向滚动条1->setEnabled(false);
    纵向滚动条1->setRange(0, 0);
    moveSurfaceTop(0);
  } else {
    纵向滚动条1->setEnabled(true);
    纵向滚动条1->setMaximum(p.scrollMaximum);
    // The maximum goes first, since the bar clamps its value: after a range of 0 to 0, setting 50
    // first would leave 0. The surface does not move here.
    纵向滚动条1->setValue(p.scrollPosition);
  }
  show();
}

bool PreviewGroup::scrollEnabled() const { return 纵向滚动条1->isEnabled(); }
int PreviewGroup::scrollPosition() const { return 纵向滚动条1->value(); }
int PreviewGroup::scrollMaximum() const { return 纵向滚动条1->maximum(); }

// position must already be in range: the bar clamps it but the surface does not.
void PreviewGroup::scrollTo(int position) {
  纵向滚动条1->setValue(position);
  moveSurfaceTop(-position);
}

void PreviewGroup::moveSurfaceTop(int top) { 动画框1->move(动画框1->x(), top); }

void showPreviewPicture(PreviewGroup& group, WindowServices& shell, int index) {
  group.showPicture(index, shell.state.previewPicture);
}

void loadPreview(PreviewGroup& group, WindowServices& shell) {
  group.offerPictures(listPreviewPictures(shell.state.projectFolder));
  showPreviewPicture(group, shell, 0);
  group.show();
}

void stepPreviewPicture(PreviewGroup& group, WindowServices& shell, int step) {
  // At either end the clamp gives back the shown index and nothing is loaded again: with 3
  // pictures, a step of 1 from index 2 stays at 2.
  const int index = std::clamp(group.shownIndex() + step, 0, static_cast<int>(group.pictures().size()) - 1);
  if (index != group.shownIndex()) showPreviewPicture(group, shell, index);
}

void scrollPreviewByWheel(PreviewGroup& group, int steps) {
  if (!group.scrollEnabled()) return;
  // Positive steps lower the position. 64 bits keep the product from overflowing, and the clamp
  // gives scrollTo the range it needs.
  const long long wanted =
      static_cast<long long>(group.scrollPosition()) - static_cast<long long>(steps) * kPreviewWheelStepPixels;
  group.scrollTo(static_cast<int>(std::clamp<long long>(wanted, 0, std::max(group.scrollMaximum(), 0))));
}

// The bar has already moved, so only the surface follows: 40 on the slider puts its top at -40.
void syncPreviewToScrollBar(PreviewGroup& group, int sliderPosition) { group.moveSurfaceTop(-sliderPosition); }

}  // namespace quillora
