/*
 * Paints a checkerboard the size of a picture and lays the picture over it.
 */
#include "app/checkerboard_qt.h"

#include <QPainter>

namespace quillora {

QPixmap onCheckerboard(const QPixmap& picture) {
  if (picture.isNull()) return picture;
  QPixmap board(picture.size());
  board.setDevicePixelRatio(picture.devicePixelRatio());
  QPainter painter(&board);
  // The painter works in logical units: 200 pixels at ratio 2 are 100 units.
  paintCheckerboard(painter, QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()), 4);
  painter.drawPixmap(0, 0, picture);
  return board;
}

}  // namespace quillora
