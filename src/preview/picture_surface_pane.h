#pragma once
// The preview surface: a widget holding picture objects at positions, each
// drawn at its decoded size, unscaled and opaque, over a grey background.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <map>

#include "project/text.h"

namespace quillora {

// Decodes picture bytes by their leading bytes alone; a null image when they
// are of no known format, fail to decode or have no pixels. Always opaque.
QImage decodePicture(const ByteBlock& bytes);

class PictureSurface : public QWidget {
  Q_OBJECT
 public:
  struct PictureObject {
    QPoint position;
    QImage picture;  // null while the object has no picture
  };

  explicit PictureSurface(QWidget* parent = nullptr);

  // Ids increase from 1 and are never handed out twice.
  int createPicture(int x, int y);
  void destroyPicture(int id);  // an id that names no object does nothing
  void setPicture(int id, const ByteBlock& bytes);

  const std::map<int, PictureObject>& objects() const { return objects_; }
  bool hasPicture(int id) const;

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
};

}  // namespace quillora
