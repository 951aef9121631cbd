#include "app/headless_verbs.h"


#include <filesystem>

#include "app/app_state.h"
#include "package/pack.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "project/paths.h"
#include "project/project_files.h"

namespace quillora {

namespace {

void printLine(std::ostream& stream, const Text& line) {
  stream << textToUtf8(line) << '\n';
  stream.flush();  // a script reading the pipe sees each step as it happens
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
  if (!std::filesystem::is_regular_file(descriptionFsPath(fsProject), error)) {
    printLine(err, "工程中没有description.xml，不能封包：" + projectFolder);
    return exitFailure;
  }

  AppState state;
  state.projectFolder = projectFolder;
  state.projectName = textRight(projectFolder, textLength(projectFolder) - textFindLast(projectFolder, "/"));
  PackContext context;
  context.setStatus = [&](const Text& status) { printLine(out, status); };
  const PackOutcome outcome = packProjectExplained(packagePath, state, context);
  if (!outcome.done()) {
    printLine(err, outcome.status);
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
