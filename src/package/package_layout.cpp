#include "package/package_layout.h"

#include <algorithm>
#include <map>

#include "project/file_system.h"
#include "project/project_files.h"
#include "project/work_names.h"
#include "styles/component_rule.h"
#include "zip/zip_signature.h"

namespace quillora {

namespace {

bool endsWithPackageSuffix(const FsPath& path) {
  const std::string& name = path.bytes();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const Text suffix = textLower(name.substr(dot));
  return suffix == ".mtz" || suffix == ".mrc" || suffix == ".zip";
}

enum class Files { None, PackagesOnly, Loose };

Files filesBelow(const FsPath& folder);

// Whether anything among these entries of the folder, or below them, is a file
// that is not a package.
Files filesAmong(const FsPath& folder, const std::vector<ListedEntry>& entries) {
  Files found = Files::None;
  for (const ListedEntry& entry : entries) {
    const FsPath path = folder / entry.name;
    if (entry.kind == EntryKind::File) {
      if (!isPackageFile(path)) return Files::Loose;
      found = Files::PackagesOnly;
    } else if (entry.kind == EntryKind::Folder) {
      const Files inner = filesBelow(path);
      if (inner == Files::Loose) return Files::Loose;
      if (inner == Files::PackagesOnly) found = Files::PackagesOnly;
    }
  }
  return found;
}

// An unreadable folder may hold anything, and so counts as loose.
Files filesBelow(const FsPath& folder) {
  if (!canListFolder(folder)) return Files::Loose;
  return filesAmong(folder, listFolder(folder));
}

}  // namespace

bool isPackageFile(const FsPath& path) {
  if (endsWithPackageSuffix(path.name())) return true;
  // An archive without entries is still one.
  return startsAsZipArchive(path);
}

bool holdsStyleComponent(const FsPath& folder) {
  if (!canListFolder(folder)) return true;
  const std::vector<ListedEntry> entries = listFolder(folder);
  for (const ListedEntry& entry : entries) {
    // The names sought are ASCII, the same bytes on disk as in a text.
    const FsPath name = entry.name.asciiLower();
    if (entry.kind == EntryKind::File && name == kStyleValuesFileName) return true;
    if (entry.kind == EntryKind::Folder && (name == "res" || name == kNightFolderName)) return true;
  }
  return filesAmong(folder, entries) != Files::PackagesOnly;
}

bool packsAsComponent(const FsPath& projectFolder, const FsPath& listedName) {
  return isStyleComponentName(fromFsName(listedName)) && holdsStyleComponent(projectFolder / listedName);
}

PackageRoot planPackageRoot(const FsPath& projectFolder) {
  PackageRoot root;
  root.listed = canListFolder(projectFolder);
  std::map<FsPath, std::vector<FsPath>> byPackedName;
  for (const ListedEntry& entry : listFolder(projectFolder)) {
    if (isOwnWorkName(entry.name)) continue;  // what a killed save or expansion left
    PackagePart part{entry.name, entry.name, PartKind::File};
    if (entry.kind == EntryKind::Folder) {
      const Text name = fromFsName(entry.name);
      if (isVersionControlFolderName(name)) continue;
      part.packedName = toFsPath(textLower(name));
      part.kind = packsAsComponent(projectFolder, entry.name) ? PartKind::Component : PartKind::Folder;
      if (part.packedName == kDescriptionFileName) root.clashing.push_back(entry.name);
    } else if (entry.kind != EntryKind::File) {
      continue;  // a link may point anywhere; a device or pipe is no file to pack
    }
    byPackedName[part.packedName].push_back(entry.name);
    root.parts.push_back(std::move(part));
  }
  for (const PackagePart& part : root.parts) {
    const bool shared = byPackedName[part.packedName].size() > 1 && part.listedName != kDescriptionFileName;
    const bool named = std::find(root.clashing.begin(), root.clashing.end(), part.listedName) != root.clashing.end();
    if (shared && !named) root.clashing.push_back(part.listedName);
  }
  return root;
}

}  // namespace quillora
