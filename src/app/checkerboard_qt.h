#pragma once
// Pictures drawn over the checkerboard (paintCheckerboard), so white and
// translucent ones show as clearly as dark ones.
#include <QPixmap>

#include "pictures/picture_tile_thumbnail_qt.h"

namespace quillora {

// The picture drawn over a board of its own size.
QPixmap onCheckerboard(const QPixmap& picture);

}  // namespace quillora
