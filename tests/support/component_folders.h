#pragma once
// The component folders as the selector lists them: its folder items, each
// once, without the night items and archives beside them.
#include <vector>

#include "styles/component_list.h"

namespace quillora::test {

inline std::vector<ComponentItem> componentFolders(const FsPath& projectFolder) {
  std::vector<ComponentItem> folders;
  for (const ComponentItem& item : listComponentItems(projectFolder))
    if (item.kind == ComponentItemKind::Folder) folders.push_back(item);
  return folders;
}

}  // namespace quillora::test
