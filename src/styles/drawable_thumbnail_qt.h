#pragma once
// The small picture beside a drawable value, in the entry list and the entry
// dialog, made on a worker (PictureLoader::run) so that no window waits for it.
#include <vector>

#include "preview/picture_file_read_qt.h"

namespace quillora {

// The picture that the value names in the folders (findDrawablePicture),
// decoded by its leading bytes with its transparency (a nine-patch without its
// border), scaled into a square of `side` pixels keeping its aspect ratio. The
// result's overview is that thumbnail and its fullSize the picture's own size;
// Undecodable, with neither, when the value names no picture or it does not decode.
PictureFileRead readDrawableThumbnail(const std::vector<FsPath>& folders, const Text& value, int side);

}  // namespace quillora
