/*
 * Makes a thumbnail result that starts as Undecodable and turns to Decoded only once a picture was
 * read, so both early returns, for a side of zero or less and for a null picture, already carry
 * the failure.
 */
#include "styles/drawable_thumbnail_qt.h"

#include "preview/picture_thumbnail_qt.h"
#include "styles/drawable_picture_read_qt.h"

namespace quillora {

PictureFileRead readDrawableThumbnail(const std::vector<FsPath>& folders, const Text& value, int side) {
  PictureFileRead read;
  read.result = PictureReadResult::Undecodable;
  if (side <= 0) return read;
  const QImage picture = readDrawablePicture(folders, value);
  if (picture.isNull()) return read;
  read.result = PictureReadResult::Decoded;
  read.fullSize = picture.size();
  read.overview = pictureThumbnail(picture, side);
  return read;
}

}  // namespace quillora
