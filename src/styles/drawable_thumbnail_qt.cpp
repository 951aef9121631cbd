#include "styles/drawable_thumbnail_qt.h"

#include "preview/picture_thumbnail_qt.h"
#include "styles/drawable_picture_read_qt.h"

namespace quillora {

QPixmap drawableThumbnail(const std::vector<FsPath>& folders, const Text& value, int side) {
  if (side <= 0) return {};
  const QImage thumbnail = pictureThumbnail(readDrawablePicture(folders, value), side);
  return thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail);
}

}  // namespace quillora
