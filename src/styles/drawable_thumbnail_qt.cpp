#include "styles/drawable_thumbnail_qt.h"

#include "preview/picture_thumbnail_qt.h"

namespace quillora {

QPixmap drawableThumbnail(const FsPath& componentFolder, const Text& value, int side) {
  if (side <= 0) return {};
  const QImage thumbnail = pictureThumbnail(readDrawablePicture(componentFolder, value), side);
  return thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail);
}

}  // namespace quillora
