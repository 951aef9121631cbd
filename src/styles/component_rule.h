#pragma once
// Which sub-folders of a project are style components, and the project's
// components in the order the file system lists them. Packing applies the same rule.
#include <vector>

#include "project/paths.h"

namespace quillora {

// "boots", "fonts", "preview", "audioeffect", "ringtones", "wallpaper".
bool isResourceFolderName(const Text& lowerName);

// ".git", ".svn", ".hg": a project kept under version control is still one theme.
bool isVersionControlFolderName(const Text& listedName);

// A folder name as listed: not ".", ".." or exactly "temp" (the work folder; "Temp"
// is a component), not a version-control folder, and not a resource folder in any
// letter case.
bool isStyleComponentName(const Text& listedName);

struct StyleComponentFolder {
  FsPath listedName;  // reaches the folder again, whatever its letter case
  Text shownName;     // lower-cased, as the selector shows it
};

// Real folders only (symbolic links are not followed, files never listed),
// hidden ones included; empty when the folder cannot be listed.
std::vector<StyleComponentFolder> listStyleComponentFolders(const FsPath& projectFolder);

// In the order the selector lists them: by name without regard to letter case,
// letters compared as capitals (so "_" follows them); equal names keep their order.
std::vector<StyleComponentFolder> sortedByName(std::vector<StyleComponentFolder> components);

}  // namespace quillora
