#include "app/headless_verbs.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "app/app_state.h"
#include "package/pack.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "project/paths.h"

namespace quillora {

namespace {

void printLine(std::ostream& stream, const Text& line) {
  stream << textToUtf8(line) << '\n';
  stream.flush();  // a script reading the pipe sees each step as it happens
}

struct FileStamp {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
};

std::optional<FileStamp> stampOf(const FsPath& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// Packing reports no failure of its own; a package that is not there, or is
// the same file it was before, was not written by this run.
bool written(const std::optional<FileStamp>& before, const std::optional<FileStamp>& after) {
  if (!after) return false;
  if (!before) return true;
  return before->device != after->device || before->inode != after->inode || before->size != after->size ||
         before->modified.tv_sec != after->modified.tv_sec || before->modified.tv_nsec != after->modified.tv_nsec;
}

bool isFolderOrLinkToOne(const FsPath& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

int packVerb(const Text& projectFolder, const Text& packagePath, std::ostream& out, std::ostream& err) {
  const FsPath fsProject = toFsPath(projectFolder);
  // The root's work folder would be "/temp".
  if (projectFolder.empty() || projectFolder == "/") {
    printLine(err, "工程不能放置于磁盘根目录！");
    return exitFailure;
  }
  if (!isFolderOrLinkToOne(fsProject)) {
    printLine(err, "找不到工程目录：" + projectFolder);
    return exitFailure;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(joinFsPath(fsProject, "description.xml"), error)) {
    printLine(err, "工程中没有description.xml，不能封包：" + projectFolder);
    return exitFailure;
  }

  AppState state;
  state.projectFolder = projectFolder;
  state.projectName = textRight(projectFolder, textLength(projectFolder) - textFindLast(projectFolder, "/"));
  Text last;
  PackContext context;
  context.setStatus = [&](const Text& status) {
    last = status;
    printLine(out, status);
  };
  const FsPath fsPackage = toFsPath(packagePath);
  const std::optional<FileStamp> before = stampOf(fsPackage);
  packProject(packagePath, state, context);
  if (last != "封包完成") {
    printLine(err, last);
    return exitFailure;
  }
  if (!written(before, stampOf(fsPackage))) {
    printLine(err, "主题包未能写入：" + packagePath);
    return exitFailure;
  }
  return exitSuccess;
}

int unpackVerb(const Text& packagePath, const Text& programFolder, const Text& themesFolder, bool replace,
               std::ostream& out, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(toFsPath(packagePath), error)) {
    printLine(err, "找不到主题包：" + packagePath);
    return exitFailure;
  }
  AppState state;
  Text last;
  UnpackContext context;
  context.programFolder = programFolder;
  context.themesFolder = themesFolder;
  context.setStatus = [&](const Text& status) {
    last = status;
    printLine(out, status);
  };
  context.askReplace = [&](const Text& question) {
    printLine(out, question + (replace ? "是" : "否"));
    return replace;
  };
  if (unpackPackage(packagePath, state, context) != 1) {
    printLine(err, last);
    return exitFailure;
  }
  printLine(out, "当前工程：" + state.projectFolder);
  return exitSuccess;
}

}  // namespace quillora
