#pragma once
// Which names of a project's sub-folders may be style components. Packing and
// the selector add what a folder holds (package/package_layout.h).
#include "project/paths.h"

namespace quillora {

// "boots", "fonts", "preview", "audioeffect", "ringtones", "wallpaper".
bool isResourceFolderName(const Text& lowerName);

// ".git", ".svn", ".hg" in any letter case: a project kept under version
// control is still one theme.
bool isVersionControlFolderName(const Text& listedName);

// A folder name as listed: not "." or "..", not a version-control folder, and
// not a resource folder in any letter case. "temp" is the author's like any other.
bool isStyleComponentName(const Text& listedName);

}  // namespace quillora
