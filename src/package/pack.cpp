#include "package/pack.h"

#include <filesystem>
#include <string>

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

// A name in the work folder that nothing holds yet, for an archive being written.
FsPath freeArchiveName(const FsPath& folder, const FsPath& base) {
  for (int n = 0; n < 10000; ++n) {
    FsPath name = base + (n == 0 ? FsPath() : "." + std::to_string(n)) + ".zip";
    if (!entryExists(joinFsPath(folder, name))) return name;
  }
  return FsPath();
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
  const std::vector<ListedEntry> listed = listFolder(fsProject);
  removeTree(fsWork);
  makeFolder(fsWork);

  for (const ListedEntry& entry : listed) {
    if (entry.kind != EntryKind::Folder) continue;
    const Text listedName = fromFsName(entry.name);
    if (listedName == kWorkFolderName) continue;
    const Text lower = textLower(listedName);
    // The listed folder is the source: names differ by case here.
    const Text source = joinPath(project, listedName);
    const Text target = joinPath(work, lower);
    if (isResourceFolderName(lower)) {
      report(context, "复制" + lower);
      if (context.copyFolder) context.copyFolder(source, target);
      else copyTree(toFsPath(source), toFsPath(target));
    } else if (isStyleComponentName(listedName)) {
      report(context, "压缩" + lower);
      // lower + ".zip" may be a finished component archive already.
      const FsPath archiveName = freeArchiveName(fsWork, toFsPath(lower));
      if (archiveName.empty()) continue;
      compressPath(source, joinPath(work, fromFsName(archiveName)));
      const FsPath fsTarget = toFsPath(target);
      if (isFile(fsTarget)) removeFile(fsTarget);
      renameEntry(joinFsPath(fsWork, archiveName), fsTarget);
    }
  }

  // A link in its place may point anywhere: only the project's own file is packed.
  const FsPath description = descriptionFsPath(fsProject);
  if (isFile(description)) copyFile(description, descriptionFsPath(fsWork));
  report(context, "压缩主题包");
  compressPath(work, packagePath);
  removeTree(fsWork);
  report(context, "封包完成");
}

}  // namespace quillora
