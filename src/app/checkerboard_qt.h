#pragma once
// The checkerboard that transparent pictures and colours are drawn over, so
// white and translucent ones show as clearly as dark ones.
#include <QPixmap>
#include <QRect>

class QPainter;

namespace quillora {

void paintCheckerboard(QPainter& painter, const QRect& area, int cell);
// The picture drawn over a board of its own size.
QPixmap onCheckerboard(const QPixmap& picture);

}  // namespace quillora
