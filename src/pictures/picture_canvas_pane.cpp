/*
 * Draws a picture over a checkerboard, either fitted to the widget or at a fixed zoom, and marks
 * the stretch and content areas of a valid nine-patch. pictureRect is the shared source of
 * geometry: painting uses it, and in fitting mode the zoom is derived from it. Setting a zoom
 * leaves fitting mode, and setFitting returns to it.
 */
#include "pictures/picture_canvas_pane.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "preview/checkerboard_qt.h"
#include "preview/picture_fit.h"

namespace quillora {

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent) { setMinimumSize(64, 64); }

void PictureCanvas::setPicture(const QImage& picture, const std::optional<NinePatch>& ninePatch) {
  ninePatch_ = ninePatch;
  // A nine-patch keeps its markers in a one-pixel border, which is cut off: 102 by 52 becomes 100
  // by 50. Pictures without an inner area stay whole.
  const bool cut = ninePatch && picture.width() > 2 && picture.height() > 2;
  shown_ = cut ? picture.copy(1, 1, picture.width() - 2, picture.height() - 2) : picture;
  updateGeometry();
  update();
}

void PictureCanvas::setFitting() {
  fit_ = true;
  updateGeometry();
  update();
  emit zoomChanged();
}

void PictureCanvas::setZoom(double factor) {
  fit_ = false;
  zoom_ = std::clamp(factor, 1.0 / 32, 64.0);
  if (!shown_.isNull()) resize(sizeHint().expandedTo(minimumSize()));
  updateGeometry();
  update();
  emit zoomChanged();
}

double PictureCanvas::zoom() const {
  // While fitting, zoom_ is out of use and the scale on screen is reported, so turning the wheel
  // continues from what is seen.
  if (!fit_ || shown_.isNull()) return zoom_;
  return static_cast<double>(pictureRect().width()) / shown_.width();
}

QSize PictureCanvas::sizeHint() const {
  if (fit_ || shown_.isNull()) return QSize(320, 320);
  return QSize(static_cast<int>(shown_.width() * zoom_), static_cast<int>(shown_.height() * zoom_));
}

QRect PictureCanvas::pictureRect() const {
  if (shown_.isNull()) return {};
  // At least one pixel each way: 10 pixels at 1/32 would otherwise round down to nothing.
  if (!fit_) return QRect(0, 0, std::max(1, int(shown_.width() * zoom_)), std::max(1, int(shown_.height() * zoom_)));
  const PictureFit fit = fitPicture(shown_.width(), shown_.height(), width(), height());
  return QRect(fit.x, fit.y, fit.width, fit.height);
}

void PictureCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QRect area = pictureRect();
  if (area.isEmpty()) return;
  paintCheckerboard(painter, area);
  painter.drawImage(area, shown_);
  if (!ninePatch_ || ninePatch_->state != NinePatchState::Valid) return;
  // Runs are counted in pixels of the cut picture, so these factors take them straight to the
  // screen.
  const double sx = double(area.width()) / shown_.width(), sy = double(area.height()) / shown_.height();
  auto across = [&](const NinePatchRun& r) { return QRectF(area.left() + r.begin * sx, area.top(), (r.end - r.begin) * sx, area.height()); };
  auto down = [&](const NinePatchRun& r) { return QRectF(area.left(), area.top() + r.begin * sy, area.width(), (r.end - r.begin) * sy); };
  // Stretching in translucent magenta, the content area outlined in blue.
  const QColor stretch(255, 0, 255, 70);
  for (const NinePatchRun& r : ninePatch_->stretchX) painter.fillRect(across(r), stretch);
  for (const NinePatchRun& r : ninePatch_->stretchY) painter.fillRect(down(r), stretch);
  // Without padding markers the first stretch run stands for the content area. This relies on a
  // valid nine-patch having a run in both directions.
  const NinePatchRun px = ninePatch_->paddingX.empty() ? ninePatch_->stretchX.front() : ninePatch_->paddingX.front();
  const NinePatchRun py = ninePatch_->paddingY.empty() ? ninePatch_->stretchY.front() : ninePatch_->paddingY.front();
  painter.setPen(QPen(QColor(0, 90, 255), 1, Qt::DashLine));
  painter.drawRect(QRectF(area.left() + px.begin * sx, area.top() + py.begin * sy, (px.end - px.begin) * sx,
                          (py.end - py.begin) * sy));
}

void PictureCanvas::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 units for one notch of a usual wheel. Two notches up from 1.0 give 1.5625.
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0 || shown_.isNull()) return;
  event->accept();
  double factor = zoom();
  for (int i = 0; i < std::abs(steps); ++i) factor = steps > 0 ? factor * 1.25 : factor / 1.25;
  setZoom(factor);
}

}  // namespace quillora
