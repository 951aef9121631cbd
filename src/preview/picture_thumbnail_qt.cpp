/*
 * Scales a picture onto a transparent square through fitPicture, and crops one pixel off each edge
 * of a nine-patch.
 */
#include "preview/picture_thumbnail_qt.h"

#include <QPainter>

#include "preview/picture_fit.h"

namespace quillora {

QImage pictureThumbnail(const QImage& picture, int side) {
  if (picture.isNull() || side <= 0) return {};
  const PictureFit fit = fitPicture(picture.width(), picture.height(), side, side);
  QImage thumbnail(side, side, QImage::Format_ARGB32_Premultiplied);
  thumbnail.fill(Qt::transparent);
  QPainter painter(&thumbnail);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(fit.x, fit.y, fit.width, fit.height), picture);
  painter.end();
  return thumbnail;
}

QImage withoutNinePatchBorder(const QImage& picture) {
  // A 3 by 3 picture keeps 1 pixel each way; at 2 nothing would be left, so it returns uncropped.
  if (picture.width() <= 2 || picture.height() <= 2) return picture;
  return picture.copy(1, 1, picture.width() - 2, picture.height() - 2);
}

}  // namespace quillora
