#pragma once
// A picture made small enough to show beside a value.
#include <QImage>

namespace quillora {

// The picture scaled into a square of side pixels, keeping its aspect ratio,
// centred on a transparent ground; a null image for a null picture. An image,
// not a pixmap, so that it can be made away from the GUI thread.
QImage pictureThumbnail(const QImage& picture, int side);

// A nine-patch picture without the one-pixel border that only marks how it
// stretches; a picture too small to have one stays as it is.
QImage withoutNinePatchBorder(const QImage& picture);

}  // namespace quillora
