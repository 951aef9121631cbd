/*
 * Keeps picture objects by id and paints them, either at their own size or scaled to the room the
 * widget has. Decoded images come in through setDecodedPicture; paintEvent draws from them and
 * remakes the fitted copy when the size it needs has changed. Changes to objects, fitting or note
 * ask for a repaint through update rather than drawing at once.
 */
#include "preview/picture_surface_pane.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "preview/picture_fit.h"

namespace quillora {

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the widget before painting, so paintEvent must cover the whole of it, as
  // its first fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int PictureSurface::createPicture(int x, int y) {
  const int id = ++lastId_;
  objects_[id] = PictureObject{QPoint(x, y), QImage(), QImage(), QImage()};
  update();
  return id;
}

void PictureSurface::destroyPicture(int id) {
  if (objects_.erase(id) > 0) update();
}

void PictureSurface::setDecodedPicture(int id, const QImage& detail, const QImage& overview) {
  auto found = objects_.find(id);
  if (found == objects_.end()) return;
  found->second.picture = detail.isNull() ? overview : detail;
  // Equal cache keys mean both are the same image, so the second is dropped and painting falls
  // back on picture.
  found->second.overview = overview.cacheKey() == found->second.picture.cacheKey() ? QImage() : overview;
  // Painting compares sizes only, so a new picture of the same shape would show the old scaled
  // copy if this were kept.
  found->second.fitted = QImage();
  update();
}

bool PictureSurface::hasPicture(int id) const {
  auto found = objects_.find(id);
  return found != objects_.end() && !found->second.picture.isNull();
}

void PictureSurface::setFitting(bool fit) {
  if (fit == fitting_) return;
  fitting_ = fit;
  update();
}

void PictureSurface::setNote(const QString& note) {
  if (note == note_) return;
  note_ = note;
  update();
}

void PictureSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), backgroundColour());
  // Later objects lie above earlier ones.
  for (const auto& [id, object] : objects_) {
    if (object.picture.isNull()) continue;
    if (!fitting_) {
      painter.drawImage(object.position, object.picture);
      continue;
    }
    const QSize room = size() - QSize(object.position.x(), object.position.y());
    const QImage& whole = object.overview.isNull() ? object.picture : object.overview;
    const PictureFit fit = fitPicture(whole.width(), whole.height(), room.width(), room.height());
    // Also reached when the object lies at or beyond the surface's right or bottom edge: the room
    // is then not positive and fitPicture gives 0 by 0.
    if (fit.width <= 0 || fit.height <= 0) continue;
    // Scaled once per size, not on every scroll step.
    if (object.fitted.size() != QSize(fit.width, fit.height))
      object.fitted = whole.scaled(fit.width, fit.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(object.position + QPoint(fit.x, fit.y), object.fitted);
  }
  if (!note_.isEmpty()) {
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, note_);
  }
}

void PictureSurface::wheelEvent(QWheelEvent* event) {
  QPoint delta = event->angleDelta();
  // Qt turns the wheel with Alt held into a sideways one; the keys count for nothing here.
  if ((event->modifiers() & Qt::AltModifier) && delta.y() == 0) delta = QPoint(0, delta.x());
  if (delta.y() == 0 && delta.x() != 0) {
    event->ignore();  // a sideways wheel is not this one
    return;
  }
  event->accept();
  emit wheelSteps(delta.y() / 120);
}

}  // namespace quillora
