#include "styles/component_rule.h"

#include <algorithm>

#include <array>

#include "project/file_system.h"
#include "project/project_files.h"

namespace quillora {

bool isResourceFolderName(const Text& lowerName) {
  static constexpr std::array<const char*, 6> kResourceFolders = {"boots",       "fonts",     "preview",
                                                                  "audioeffect", "ringtones", "wallpaper"};
  for (const char* resource : kResourceFolders)
    if (lowerName == resource) return true;
  return false;
}

bool isVersionControlFolderName(const Text& listedName) {
  return listedName == ".git" || listedName == ".svn" || listedName == ".hg";
}

bool isStyleComponentName(const Text& listedName) {
  if (listedName == "." || listedName == ".." || listedName == kWorkFolderName) return false;
  if (isVersionControlFolderName(listedName)) return false;
  return !isResourceFolderName(textLower(listedName));
}

std::vector<StyleComponentFolder> listStyleComponentFolders(const FsPath& projectFolder) {
  std::vector<StyleComponentFolder> components;
  for (const ListedEntry& entry : listFolder(projectFolder)) {
    if (entry.kind != EntryKind::Folder) continue;
    Text shown = fromFsName(entry.name);
    if (!isStyleComponentName(shown)) continue;
    components.push_back({entry.name, textLower(shown)});
  }
  return components;
}

std::vector<StyleComponentFolder> sortedByName(std::vector<StyleComponentFolder> components) {
  auto key = [](const Text& name) {
    Text upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
  };
  std::stable_sort(components.begin(), components.end(), [&key](const StyleComponentFolder& a, const StyleComponentFolder& b) {
    return key(a.shownName) < key(b.shownName);
  });
  return components;
}

}  // namespace quillora
