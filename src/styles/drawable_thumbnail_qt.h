#pragma once
// The small picture beside a drawable value in the entry list.
#include <QPixmap>
#include <vector>

#include "project/paths.h"

namespace quillora {

// The picture that the value names in the folders (findDrawablePicture),
// decoded by its leading bytes as the preview decodes a wallpaper but with its
// transparency, scaled into a square of `side` pixels keeping its aspect
// ratio. A null pixmap when the value names no picture or it does not decode.
QPixmap drawableThumbnail(const std::vector<FsPath>& folders, const Text& value, int side);

}  // namespace quillora
