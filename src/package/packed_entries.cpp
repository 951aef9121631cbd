#include "package/packed_entries.h"

#include <algorithm>

#include "project/file_system.h"
#include "project/project_files.h"
#include "styles/component_rule.h"

namespace quillora {

PackedFolderKind packedFolderKind(const Text& listedName) {
  if (isResourceFolderName(textLower(listedName))) return PackedFolderKind::Resource;
  if (isStyleComponentName(listedName)) return PackedFolderKind::Component;
  return PackedFolderKind::None;
}

std::vector<Text> leftOutOfPackage(const Text& projectFolder) {
  std::vector<Text> names;
  for (const ListedEntry& entry : listFolder(toFsPath(projectFolder))) {
    const Text name = fromFsName(entry.name);
    if (entry.kind == EntryKind::Folder) {
      if (packedFolderKind(name) == PackedFolderKind::None && !isVersionControlFolderName(name)) names.push_back(name);
    } else if (entry.kind != EntryKind::File || entry.name != kDescriptionFileName) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quillora
