#include "styles/component_rule.h"

#include <array>

#include "package/package_layout.h"
#include "project/file_system.h"

namespace quillora {

bool isResourceFolderName(const Text& lowerName) {
  static constexpr std::array<const char*, 6> kResourceFolders = {"boots",       "fonts",     "preview",
                                                                  "audioeffect", "ringtones", "wallpaper"};
  for (const char* resource : kResourceFolders)
    if (lowerName == resource) return true;
  return false;
}

bool isVersionControlFolderName(const Text& listedName) {
  const Text lower = textLower(listedName);
  return lower == ".git" || lower == ".svn" || lower == ".hg";
}

bool isStyleComponentName(const Text& listedName) {
  if (listedName == "." || listedName == "..") return false;
  if (isVersionControlFolderName(listedName)) return false;
  return !isResourceFolderName(textLower(listedName));
}

std::vector<StyleComponentFolder> listStyleComponentFolders(const FsPath& projectFolder) {
  std::vector<StyleComponentFolder> components;
  for (const ListedEntry& entry : listFolder(projectFolder)) {
    if (entry.kind != EntryKind::Folder) continue;
    if (!packsAsComponent(projectFolder, entry.name)) continue;
    components.push_back({entry.name, textLower(fromFsName(entry.name))});
  }
  return components;
}

}  // namespace quillora
