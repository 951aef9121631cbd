/*
 * Compares a fresh listing of the project's root with the packing plan and names, in byte order of
 * their text, the entries the plan lacks.
 */
#include "package/packed_entries.h"

#include <algorithm>

#include "package/package_layout.h"
#include "project/file_system.h"

namespace quillora {

std::vector<Text> leftOutOfPackage(const Text& projectFolder) {
  const FsPath folder = toFsPath(projectFolder);
  const PackageRoot root = planPackageRoot(folder);
  std::vector<Text> names;
  for (const ListedEntry& entry : listFolder(folder)) {
    // Matched on listedName, the spelling on disk; packedName is lower-cased for folders.
    const bool packed = std::any_of(root.parts.begin(), root.parts.end(),
                                    [&](const PackagePart& part) { return part.listedName == entry.name; });
    // The only folders the plan leaves out are version-control folders.
    if (!packed && entry.kind != EntryKind::Folder) names.push_back(fromFsName(entry.name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quillora
