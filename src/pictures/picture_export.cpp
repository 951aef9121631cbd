/*
 * Splits an export into a quick step that keeps hold of the source and a slow step that copies it.
 */
#include "pictures/picture_export.h"

#include "project/files.h"

namespace quillora {

PictureExport takePictureForExport(const PictureSet& set, const PictureItem& item, const FsPath& target) {
  PictureExport taken{target, item.content, {}};
  // Opened now, so that a later save is not what gets read; new bytes need just a shared pointer
  // to their const block.
  if (!item.content) taken.file = openPictureFile(pictureSourcePath(set, item));
  return taken;
}

bool writePictureExport(const PictureExport& taken) {
  if (taken.content) return !taken.content->empty() && writeWholeFile(taken.target, *taken.content);
  const PictureFileBytes read = readPictureFileBytes(taken.file);
  // An empty file is no picture: there is nothing to export.
  return read.fault == PictureFileFault::None && !read.bytes.empty() && writeWholeFile(taken.target, read.bytes);
}

}  // namespace quillora
