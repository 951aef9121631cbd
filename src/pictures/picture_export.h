#pragma once
// Exporting a picture: what it holds when the export is asked for (its new
// bytes, or its file opened then) is taken on the window's thread without
// reading anything, and written whole to the chosen file elsewhere, so that a
// change made meanwhile, saved or not, does not reach the copy.
#include <memory>

#include "pictures/picture_set.h"
#include "preview/picture_file_bytes.h"

namespace quillora {

struct PictureExport {
  FsPath target;
  std::shared_ptr<const ByteBlock> content;  // the picture's new bytes; null: its file
  OpenPictureFile file;
};

PictureExport takePictureForExport(const PictureSet& set, const PictureItem& item, const FsPath& target);
// Reads the file once when the picture is one and writes the copy; false when
// nothing could be read, the picture is empty, or the write failed (the
// target then stays as it was). Slow for a large picture: for a worker.
bool writePictureExport(const PictureExport& taken);

}  // namespace quillora
