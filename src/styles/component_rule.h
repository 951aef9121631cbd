#pragma once
// Which sub-folders of a project are style components, and the project's
// components in the order the file system lists them. Packing applies the same
// rule (package/package_layout.h), by name and by what a folder holds.
#include <vector>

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

struct StyleComponentFolder {
  FsPath listedName;  // reaches the folder again, whatever its letter case
  Text shownName;     // lower-cased, as the selector shows it
};

// Real folders only (symbolic links are not followed, files never listed),
// hidden ones included, whose name and contents make them components (a folder
// of widget packages is none); empty when the folder cannot be listed.
std::vector<StyleComponentFolder> listStyleComponentFolders(const FsPath& projectFolder);

}  // namespace quillora
