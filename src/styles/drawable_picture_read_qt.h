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

}  // namespace quillora
