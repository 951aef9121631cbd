#pragma once
// The pictures of a project that its package shows besides the wallpaper: the
// lock-screen wallpaper and the preview pictures, in the order the preview
// offers them.
#include <vector>

#include "project/paths.h"

namespace quillora {

struct PreviewPicture {
  Text label;   // what the selector shows and the notes name
  FsPath file;  // where it is, or would be when it is missing
};

// The default wallpaper, the lock-screen wallpaper (wallpaper/default_lock_
// wallpaper.*, .jpg before .png before any other), then every preview/
// preview_*.jpg and preview_*.png by name. The first two are always offered,
// also when missing; extensions and folder names match in any letter case.
std::vector<PreviewPicture> listPreviewPictures(const Text& projectFolder);

}  // namespace quillora
