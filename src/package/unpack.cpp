#include "package/unpack.h"

#include <string>

#include "app/startup.h"
#include "package/extract_tool.h"
#include "package/zip_reader.h"
#include "package/zip_writer.h"
#include "project/file_system.h"
#include "project/files.h"
#include "project/paths.h"
#include "project/project_files.h"

namespace quillora {

namespace {

const Text kInvalidName = "主题包文件名无效！";
const Text kCancelled = "用户取消";
const Text kNoDescription = "未找到description.xml，非法的mtz文件！";
const Text kCannotInstall = "无法创建工程目录！";

void report(const UnpackContext& context, const Text& status) {
  if (context.setStatus) context.setStatus(status);
}

// The file name without its last extension; empty when the name has no "." of
// its own or begins with the only one.
Text projectNameOf(const Text& packagePath) {
  int slash = textFindLast(packagePath, "/");
  if (slash < 0) slash = 0;
  int dot = textFindLast(packagePath, ".");
  if (dot <= slash) return Text();
  return textMid(packagePath, slash + 1, dot - slash - 1);
}

// base + suffix, or base + a number + suffix, whichever names nothing in the
// folder yet and is not `avoid`; empty when none is free.
FsPath freeName(const FsPath& folder, const FsPath& base, const FsPath& suffix, const FsPath& avoid = FsPath()) {
  for (int n = 0; n < 10000; ++n) {
    FsPath name = base + (n == 0 ? FsPath() : std::to_string(n)) + suffix;
    if (name != avoid && !entryExists(joinFsPath(folder, name))) return name;
  }
  return FsPath();
}

void extractWithFallback(const Text& archive, const Text& folder, const Text& programFolder) {
  if (extractArchive(archive, folder) == zipFailure) extractWithTool(archive, folder, programFolder);
}

bool startsWithLocalHeader(const Text& file) {
  ByteBlock start = readFileStart(file, 4);
  return start.size() == 4 && start[0] == 0x50 && start[1] == 0x4B && start[2] == 0x03 && start[3] == 0x04;
}

// Every root file that is a ZIP archive becomes a folder of its name holding
// the archive's entries. Only the files listed before the first expansion are
// visited, so nothing this step makes is expanded again.
void expandComponentArchives(const Text& folder, const UnpackContext& context) {
  const FsPath fsFolder = toFsPath(folder);
  for (const ListedEntry& entry : listFolder(fsFolder)) {
    if (entry.kind != EntryKind::File) continue;
    const Text name = fromFsName(entry.name);
    report(context, "解压缩" + name);
    if (!startsWithLocalHeader(joinPath(folder, name))) continue;
    // A root file may already carry the usual temporary name; it is never overwritten.
    FsPath temporary = freeName(fsFolder, entry.name + "tmp", ".zip");
    if (temporary.empty() || !renameEntry(joinFsPath(fsFolder, entry.name), joinFsPath(fsFolder, temporary)))
      continue;
    makeFolder(joinFsPath(fsFolder, entry.name));
    const Text archive = joinPath(folder, fromFsName(temporary));
    extractWithFallback(archive, joinPath(folder, name), context.programFolder);
    removeFile(joinFsPath(fsFolder, temporary));
  }
}

// Moves the staged entries over a folder that already held something: files
// replace files, folders merge into folders, and a folder found there is never
// replaced by a file, so what the user kept beside the package stays.
void moveEntriesOver(const FsPath& from, const FsPath& to) {
  for (const ListedEntry& entry : listFolder(from)) {
    const FsPath source = joinFsPath(from, entry.name);
    const FsPath target = joinFsPath(to, entry.name);
    if (isFolder(target)) {
      if (entry.kind == EntryKind::Folder) moveEntriesOver(source, target);
      continue;
    }
    if (!renameEntry(source, target) && entryExists(target)) {
      removeTree(target);
      renameEntry(source, target);
    }
  }
}

}  // namespace

int unpackPackage(const Text& packagePath, AppState& state, const UnpackContext& context) {
  const Text name = projectNameOf(packagePath);
  // These names would make the themes folder, or the folder above it, the project.
  if (name.empty() || name == "." || name == "..") {
    report(context, kInvalidName);
    return 0;
  }

  const Text themes = context.themesFolder.empty() ? themesFolder(context.programFolder) : context.themesFolder;
  const Text project = joinPath(themes, name);
  const FsPath fsThemes = toFsPath(themes);
  const FsPath fsProject = toFsPath(project);
  const FsPath fsName = toFsPath(name);

  // Something in the project's place that is not a folder is replaced only on Yes too.
  const bool replacing = entryExists(descriptionFsPath(fsProject)) ||
                         (entryExists(fsProject) && !isFolder(fsProject));
  if (replacing) {
    const bool yes = context.askReplace && context.askReplace(name + "工程已经存在，是否替换原有工程？");
    if (!yes) {
      report(context, kCancelled);
      return 0;
    }
  }

  report(context, "创建目录...");
  makeFolder(fsThemes);
  // The package is checked and expanded in a hidden folder beside the project,
  // so an invalid package never costs the project, or a reused folder, anything.
  const FsPath stagingName = freeName(fsThemes, ".unpacking", "", fsName);
  if (stagingName.empty()) {
    report(context, kCannotInstall);
    return 0;
  }
  const FsPath fsStaging = joinFsPath(fsThemes, stagingName);
  const Text staging = joinPath(themes, fromFsName(stagingName));
  makeFolder(fsStaging);

  report(context, "正在解压" + name + ".mtz");
  extractWithFallback(packagePath, staging, context.programFolder);

  if (!isFile(descriptionFsPath(fsStaging))) {
    report(context, kNoDescription);
    removeTree(fsStaging);
    return 0;
  }

  expandComponentArchives(staging, context);

  // The old project is set aside rather than deleted, so a failed move can put it back.
  FsPath fsSetAside;
  if (replacing) {
    const FsPath setAsideName = freeName(fsThemes, ".replaced", "", fsName);
    fsSetAside = joinFsPath(fsThemes, setAsideName);
    if (setAsideName.empty() || !renameEntry(fsProject, fsSetAside)) {
      fsSetAside.clear();
      removeTree(fsProject);
    }
  }
  if (!entryExists(fsProject)) renameEntry(fsStaging, fsProject);
  else if (isFolder(fsProject)) moveEntriesOver(fsStaging, fsProject);
  removeTree(fsStaging);

  if (!isFile(descriptionFsPath(fsProject))) {
    if (!fsSetAside.empty() && !entryExists(fsProject)) renameEntry(fsSetAside, fsProject);
    report(context, kCannotInstall);
    return 0;
  }
  if (!fsSetAside.empty()) removeTree(fsSetAside);

  state.projectFolder = project;
  state.projectName = name;
  return 1;
}

}  // namespace quillora
