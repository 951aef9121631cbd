#pragma once
// A picture made small enough to show beside a value.
#include <QImage>

namespace quillora {

// The picture scaled into a square of side pixels, keeping its aspect ratio,
// centred on a transparent ground; a null image for a null picture. An image,
// not a pixmap, so that it can be made away from the GUI thread.
QImage pictureThumbnail(const QImage& picture, int side);

}  // namespace quillora
