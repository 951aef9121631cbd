#pragma once
// The light and dark grey squares behind pictures, so that white and
// translucent ones show as clearly as dark ones.
#include <QPixmap>

class QPainter;
class QRect;

namespace quillora {

void paintCheckerboard(QPainter& painter, const QRect& area, int square = 8);

// The picture drawn over a board of its own size.
QPixmap onCheckerboard(const QPixmap& picture);

}  // namespace quillora
