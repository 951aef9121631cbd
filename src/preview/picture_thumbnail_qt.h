#pragma once
// The picture a drawable value names in its component, read and decoded as
// the preview decodes a wallpaper, for showing it beside the value.
#include <QImage>
#include <vector>

#include "project/paths.h"

namespace quillora {

// A null image when the value names no picture of the component or the file
// does not decode. Transparency is kept, and a nine-patch picture loses the
// one-pixel border that only marks how it stretches.
QImage readDrawablePicture(const FsPath& componentFolder, const Text& value);
// Looked for in each folder in turn (findDrawablePicture).
QImage readDrawablePicture(const std::vector<FsPath>& folders, const Text& value);

// The picture scaled into a square of side pixels, keeping its aspect ratio,
// centred on a transparent ground; a null image for a null picture. An image,
// not a pixmap, so that it can be made away from the GUI thread.
QImage pictureThumbnail(const QImage& picture, int side);

}  // namespace quillora
