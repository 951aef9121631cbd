#include "package/pack.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "package/progress_count.h"
#include "package/zip_writer.h"
#include "project/file_system.h"
#include "project/paths.h"
#include "project/project_files.h"
#include "styles/component_rule.h"

namespace quillora {

namespace {

void report(const PackContext& context, const Text& status) {
  if (context.setStatus) context.setStatus(status);
}

bool startsWithPath(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty() && std::next(f) == folder.end()) break;  // a trailing "/"
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// Whether the package would land in the work folder, which is compressed into
// it and then deleted. Checked as written and with links resolved.
bool liesInWorkFolder(const FsPath& package, const FsPath& project) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path packagePath = fs::absolute(package, error).lexically_normal();
  const fs::path projectPath = fs::absolute(project, error).lexically_normal();
  if (startsWithPath(packagePath, projectPath / kWorkFolderName)) return true;
  const fs::path realPackage = fs::weakly_canonical(packagePath, error);
  if (error) return false;
  const fs::path realProject = fs::weakly_canonical(projectPath, error);
  if (error) return false;
  return startsWithPath(realPackage, realProject / kWorkFolderName);
}

struct PackedFolder {
  Text listedName;  // reaches the folder, whatever its letter case
  Text lowerName;   // what it becomes in the package
  bool resource;
};

// Whether every file below the source arrived in the copy at its full size:
// the copy may be done by a callback that reports nothing.
bool copiedWhole(const FsPath& from, const FsPath& to) {
  const std::vector<ListedEntry> entries = listFolder(from);
  if (entries.empty()) {
    // Empty, or unreadable (and so not copied either).
    DIR* dir = ::opendir(from.c_str());
    if (!dir) return false;
    ::closedir(dir);
  }
  for (const ListedEntry& entry : entries) {
    const FsPath source = joinFsPath(from, entry.name);
    const FsPath target = joinFsPath(to, entry.name);
    if (entry.kind == EntryKind::Folder) {
      if (!isFolder(target) || !copiedWhole(source, target)) return false;
    } else if (entry.kind == EntryKind::File) {
      struct stat a {}, b {};
      if (::lstat(source.c_str(), &a) != 0) continue;  // gone since it was listed
      if (::lstat(target.c_str(), &b) != 0 || !S_ISREG(b.st_mode) || a.st_size != b.st_size) return false;
    }
  }
  return true;
}

// The bytes of the regular files below a folder, links not followed: what
// packing will read of it.
std::uint64_t treeFileBytes(const FsPath& folder) {
  std::uint64_t bytes = 0;
  for (const ListedEntry& entry : listFolder(folder)) {
    const FsPath path = joinFsPath(folder, entry.name);
    if (entry.kind == EntryKind::Folder) {
      bytes += treeFileBytes(path);
    } else if (entry.kind == EntryKind::File) {
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) bytes += static_cast<std::uint64_t>(info.st_size);
    }
  }
  return bytes;
}

Text joined(const std::vector<Text>& parts) {
  Text all;
  for (const Text& part : parts) all += (all.empty() ? "" : "、") + part;
  return all;
}

// Folders that cannot be packed as they are: one that would become the work
// folder, and any whose lower-cased names meet (one would overwrite the other).
std::vector<Text> clashingFolders(const Text& project, const std::vector<PackedFolder>& folders) {
  std::vector<Text> clashing;
  std::map<Text, std::vector<Text>> byName;
  for (const PackedFolder& folder : folders) {
    if (folder.lowerName == kWorkFolderName) clashing.push_back(joinPath(project, folder.listedName));
    else byName[folder.lowerName].push_back(folder.listedName);
  }
  for (const auto& [lower, names] : byName) {
    // A component archive named description.xml would be overwritten by the description.
    if (names.size() < 2 && lower != "description.xml") continue;
    for (const Text& name : names) clashing.push_back(joinPath(project, name));
  }
  return clashing;
}

}  // namespace

void packProject(const Text& packagePath, const AppState& state, const PackContext& context) {
  const Text& project = state.projectFolder;
  // Without a project the work folder would be "/temp".
  if (project.empty()) {
    report(context, "没有可封包的工程！");
    return;
  }
  const Text work = workFolder(project);
  const FsPath fsProject = toFsPath(project);
  const FsPath fsWork = toFsPath(work);
  if (liesInWorkFolder(toFsPath(packagePath), fsProject)) {
    report(context, "不能将主题包保存到工程的temp目录中！");
    return;
  }

  report(context, packagePath);
  auto fail = [&](const Text& what) {
    // What the work folder still holds is of no use; a leftover goes with the next packing.
    (void)removeTree(fsWork);
    report(context, "封包失败：" + what);
  };
  if (!isFolder(fsProject)) return fail(project);

  std::vector<PackedFolder> folders;
  for (const ListedEntry& entry : listFolder(fsProject)) {
    if (entry.kind != EntryKind::Folder) continue;
    const Text listedName = fromFsName(entry.name);
    const Text lower = textLower(listedName);
    if (listedName == kWorkFolderName || isVersionControlFolderName(listedName)) continue;
    if (isResourceFolderName(lower)) folders.push_back({listedName, lower, true});
    else if (isStyleComponentName(listedName)) folders.push_back({listedName, lower, false});
  }
  const std::vector<Text> clashing = clashingFolders(project, folders);
  if (!clashing.empty()) {
    report(context, "封包失败：" + joined(clashing));
    return;
  }

  if (!removeTree(fsWork) || !makeFolder(fsWork)) return fail(work);
  std::uint64_t projectBytes = 0;
  for (const PackedFolder& folder : folders) projectBytes += treeFileBytes(toFsPath(joinPath(project, folder.listedName)));
  ProgressCount building(context.progress, projectBytes);
  for (const PackedFolder& folder : folders) {
    // The listed folder is the source: names differ by case here.
    const Text source = joinPath(project, folder.listedName);
    const Text target = joinPath(work, folder.lowerName);
    if (folder.resource) {
      report(context, "复制" + folder.lowerName);
      bool copied = true;  // the window's copy reports nothing: what arrived tells
      if (context.copyFolder) context.copyFolder(source, target);
      else copied = copyTree(toFsPath(source), toFsPath(target));
      if (!copied || !copiedWhole(toFsPath(source), toFsPath(target))) return fail(source);
      building.add(treeFileBytes(toFsPath(target)));
    } else {
      report(context, "压缩" + folder.lowerName);
      // Lower-cased names are unique here, so the archive goes straight to its name.
      if (compressPath(source, target, [&](std::uint64_t bytes) { building.add(bytes); }) != zipSuccess)
        return fail(source);
    }
  }
  building.finish();

  // A link in its place may point anywhere: only the project's own file is packed.
  const FsPath description = descriptionFsPath(fsProject);
  if (isFile(description) && !copyFile(description, descriptionFsPath(fsWork)))
    return fail(descriptionPath(project));
  report(context, "压缩主题包");
  ProgressCount writing(context.progress, treeFileBytes(fsWork));
  if (compressPath(work, packagePath, [&](std::uint64_t bytes) { writing.add(bytes); }) != zipSuccess)
    return fail(packagePath);
  writing.finish();
  // The package is complete; a work folder that would not go is removed by the next packing.
  (void)removeTree(fsWork);
  report(context, "封包完成");
}

}  // namespace quillora
