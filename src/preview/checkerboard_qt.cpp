/*
 * Paints a two-tone board, directly or beneath a pixmap.
 */
#include "preview/checkerboard_qt.h"

#include <QPainter>

namespace quillora {

// square must be above 0, as it is both step and divisor.
void paintCheckerboard(QPainter& painter, const QRect& area, int square) {
  painter.fillRect(area, QColor(0xFF, 0xFF, 0xFF));
  const QColor dark(0xCC, 0xCC, 0xCC);
  // With squares of 8 from 0, row 0 starts at x 0, row 8 at x 8; both step by 16.
  for (int y = area.top(); y <= area.bottom(); y += square)
    for (int x = area.left() + ((y - area.top()) / square % 2) * square; x <= area.right(); x += 2 * square)
      painter.fillRect(QRect(x, y, square, square).intersected(area), dark);
}

QPixmap onCheckerboard(const QPixmap& picture) {
  if (picture.isNull()) return picture;
  QPixmap board(picture.size());
  board.setDevicePixelRatio(picture.devicePixelRatio());
  QPainter painter(&board);
  // Painting uses logical units, hence the device-independent size.
  paintCheckerboard(painter, QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()), 4);
  painter.drawPixmap(0, 0, picture);
  return board;
}

}  // namespace quillora
