#pragma once
// The small picture of a tile: a picture file (or bytes not saved yet) reduced
// into a square over a checkerboard, so transparency shows. Runs on a worker.
#include <memory>

#include "preview/picture_file_read_qt.h"

namespace quillora {

inline constexpr int kTileThumbnailSide = 64;

// The result's overview is the thumbnail and its fullSize the picture's own
// size. A nine-patch loses its border first; content, when set, stands for the file.
PictureFileRead readTileThumbnail(const FsPath& file, const std::shared_ptr<const ByteBlock>& content, bool ninePatch,
                                  int side = kTileThumbnailSide);

}  // namespace quillora
