#include "app/checkerboard_qt.h"

#include <QPainter>

namespace quillora {

void paintCheckerboard(QPainter& painter, const QRect& area, int cell) {
  painter.fillRect(area, Qt::white);
  for (int y = 0; y < area.height(); y += cell)
    for (int x = (y / cell) % 2 * cell; x < area.width(); x += 2 * cell)
      painter.fillRect(QRect(area.x() + x, area.y() + y, cell, cell) & area, QColor(0xC8, 0xC8, 0xC8));
}

QPixmap onCheckerboard(const QPixmap& picture) {
  if (picture.isNull()) return picture;
  QPixmap board(picture.size());
  board.setDevicePixelRatio(picture.devicePixelRatio());
  QPainter painter(&board);
  const QRect area(QPoint(0, 0), picture.deviceIndependentSize().toSize());
  paintCheckerboard(painter, area, 4);
  painter.drawPixmap(0, 0, picture);
  return board;
}

}  // namespace quillora
