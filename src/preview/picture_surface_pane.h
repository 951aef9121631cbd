#pragma once
// The preview surface: a widget holding picture objects at positions, each
// drawn at its decoded size, unscaled and opaque, over a grey background; or,
// while fitting, scaled to the surface keeping its aspect ratio. A short note
// shows in the middle when the surface has nothing to show.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <map>

#include "project/text.h"

namespace quillora {

class PictureSurface : public QWidget {
  Q_OBJECT
 public:
  struct PictureObject {
    QPoint position;
    QImage picture;  // null while the object has no picture
    // The whole picture when it is larger than what picture holds, reduced;
    // null when picture is the whole of it.
    QImage overview;
    mutable QImage fitted;  // the picture scaled for fitting, made when drawn
  };

  explicit PictureSurface(QWidget* parent = nullptr);

  // Ids increase from 1 and are never handed out twice.
  int createPicture(int x, int y);
  void destroyPicture(int id);  // an id that names no object does nothing
  // Pictures decoded on a worker (PictureLoader): the part drawn at its own
  // size from the top-left corner, and the whole picture that fitting scales.
  void setDecodedPicture(int id, const QImage& detail, const QImage& overview);

  const std::map<int, PictureObject>& objects() const { return objects_; }
  bool hasPicture(int id) const;

  // Each picture fills the surface from its position on, as far as its aspect
  // ratio allows, centred the other way; off, it is drawn at its own size.
  void setFitting(bool fit);
  bool fitting() const { return fitting_; }

  // Drawn centred over the background; empty for none.
  void setNote(const QString& note);
  const QString& note() const { return note_; }

  static QColor backgroundColour() { return QColor(0x80, 0x80, 0x80); }

 signals:
  // The wheel's delta in whole steps of 120, truncated toward zero.
  void wheelSteps(int steps);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::map<int, PictureObject> objects_;
  int lastId_ = 0;
  bool fitting_ = false;
  QString note_;
};

}  // namespace quillora
