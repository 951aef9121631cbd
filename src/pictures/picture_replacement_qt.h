#pragma once
// A picture the user chose, made ready to stand in a component under a given
// file name: it must decode; it is kept as it is when its format is the one
// the name says, and converted otherwise (transparency kept where the format
// holds it); a nine-patch name needs a valid border.
#include <QSize>

#include "pictures/picture_set.h"
#include "project/text.h"

namespace quillora {

struct PreparedPicture {
  bool ok = false;
  Text problem;  // why it cannot be taken, for the user
  ByteBlock bytes;
  QSize size;
};

PreparedPicture preparePicture(ByteBlock chosen, const Text& targetName);
// The same for the chosen file, read once; a file that is gone, unreadable or
// too large says so. Slow for a large picture: for a worker.
PreparedPicture prepareChosenPicture(const FsPath& chosen, const Text& targetName);

// The pixel size of a picture (its header, else a decode); invalid when
// unknown. Of a file, only the header's bytes are read when they tell it.
QSize picturePixelSize(const PictureSource& source);

}  // namespace quillora
