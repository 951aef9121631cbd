#include "app/headless_verbs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/startup.h"
#include "package/pack.h"
#include "package/packed_entries.h"
#include "package/unpack.h"
#include "project/app_state.h"
#include "project/encoding.h"
#include "project/file_system.h"
#include "project/paths.h"
#include "project/project_files.h"

namespace quillora {

namespace {

// Each step's line goes out once the next step begins, so that the status a
// failing run ends on is said once, on standard error, as its reason.
class StepLines {
 public:
  explicit StepLines(std::ostream& out) : out_(out) {}
  void add(const Text& line) {
    if (held_) printLine(out_, *held_);
    held_ = line;
  }
  void succeeded() {
    if (held_) printLine(out_, *held_);
    held_.reset();
  }
  void failed(std::ostream& err) {
    if (held_) printLine(err, *held_);
    held_.reset();
  }
  void drop() { held_.reset(); }

 private:
  std::ostream& out_;
  std::optional<Text> held_;
};

Text reasonOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return "没有权限"_text;
    case ENOENT: return "不存在"_text;
    case ENOTDIR: return "路径中有一项不是目录"_text;
    case EROFS: return "文件系统只读"_text;
    case ENOSPC: return "磁盘空间不足"_text;
    case EISDIR: return "是目录"_text;
    default: return std::strerror(error);
  }
}

// What stands in the way of reading the file; empty when nothing.
Text unreadable(const Text& path) {
  const int fd = ::open(toFsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
  return fd >= 0 ? Text() : reasonOf(errno);
}

// Links are followed here: a project or package may be reached through one.
bool leadsTo(const Text& path, bool folder) {
  std::error_code error;
  const std::filesystem::path fs(toFsPath(path).bytes());
  return folder ? std::filesystem::is_directory(fs, error) : std::filesystem::is_regular_file(fs, error);
}

// A file where the path needs a folder is named; any other cause by its errno.
Text whyNoFolder(const Text& folder, int error) {
  for (int slash = textFind(folder, "/", 2); ; slash = textFind(folder, "/", slash + 1)) {
    const Text above = slash > 0 ? textLeft(folder, slash - 1) : folder;
    if (entryExists(toFsPath(above)) && !leadsTo(above, true)) return above + "不是目录"_text;
    if (slash <= 0) return reasonOf(error);
  }
}

int failWith(std::ostream& err, const Text& line) {
  printLine(err, line);
  return exitFailure;
}

int signalOf(const StopSignal& stopSignal) { return stopSignal ? stopSignal() : 0; }

// A run that did not finish once a signal came was stopped by it, whatever
// step it failed in: a tool it ran may have had the signal too.
int stoppedBy(int signal, std::ostream& err) {
  printLine(err, "已取消"_text);
  return exitStoppedBy(signal);
}

}  // namespace

void printLine(std::ostream& stream, const Text& line) {
  stream << textToUtf8(line) << '\n';
  stream.flush();
}

int packVerb(const Text& projectFolder, const Text& packagePath, std::ostream& out, std::ostream& err,
             const StopSignal& stopSignal) {
  // The root's work folder would be "/temp".
  if (projectFolder.empty() || projectFolder == "/") return failWith(err, "工程不能放置于磁盘根目录！"_text);
  if (!leadsTo(projectFolder, true)) return failWith(err, "找不到工程目录："_text + projectFolder);
  if (!isFile(descriptionFsPath(toFsPath(projectFolder))))
    return failWith(err, "工程中没有description.xml，不能封包："_text + projectFolder);

  Text leftOut;
  for (const Text& name : leftOutOfPackage(projectFolder)) leftOut += (leftOut.empty() ? "" : "、"_text) + name;
  if (!leftOut.empty()) printLine(out, "不封包（链接和特殊文件不进主题包）："_text + leftOut);

  AppState state;
  state.projectFolder = projectFolder;
  state.projectName = textRight(projectFolder, textLength(projectFolder) - textFindLast(projectFolder, "/"));
  StepLines lines(out);
  PackContext context;
  context.setStatus = [&](const Text& status) { lines.add(status); };
  context.cancelRequested = [&] { return signalOf(stopSignal) != 0; };
  const PackOutcome outcome = packProjectExplained(packagePath, state, context);
  if (!outcome.done()) {
    lines.drop();  // the outcome's status, said once as the failure
    if (const int signal = signalOf(stopSignal)) return stoppedBy(signal, err);
    printLine(err, outcome.status);
    return exitFailure;
  }
  lines.succeeded();
  return exitSuccess;
}

int unpackVerb(const Text& packagePath, const Text& programFolder, const Text& themesFolder, bool replace,
               std::ostream& out, std::ostream& err, const StopSignal& stopSignal) {
  if (!leadsTo(packagePath, false))
    return failWith(err, "找不到主题包："_text + packagePath);
  if (Text why = unreadable(packagePath); !why.empty())
    return failWith(err, "无法读取主题包："_text + packagePath + "（"_text + why + "）"_text);
  const Text themes = themesFolder.empty() ? quillora::themesFolder(programFolder) : themesFolder;
  if (!makeFolders(toFsPath(themes)) || ::access(toFsPath(themes).c_str(), W_OK | X_OK) != 0)
    return failWith(err, "无法创建目录："_text + themes + "（"_text + whyNoFolder(themes, errno) + "）"_text);
  const Text project = joinPath(themes, projectNameOf(packagePath));

  AppState state;
  StepLines lines(out);
  UnpackContext context;
  context.programFolder = programFolder;
  context.themesFolder = themes;
  context.setStatus = [&](const Text& status) { lines.add(status); };
  context.askReplace = [&](const Text&) {
    if (replace) lines.add("替换已有的工程："_text + project);
    return replace;
  };
  context.cancelRequested = [&] { return signalOf(stopSignal) != 0; };
  const UnpackResult result = unpackPackageResult(packagePath, state, context);
  if (!result.installed()) {
    if (const int signal = signalOf(stopSignal)) {
      lines.drop();
      return stoppedBy(signal, err);
    }
    if (result.outcome != UnpackOutcome::Declined) {
      lines.failed(err);
      return exitFailure;
    }
    lines.drop();  // the cancellation: nobody was asked
    return failWith(err, "工程已经存在，保留原有工程，没有解包："_text + project + "（要替换它，加 --replace）"_text);
  }
  lines.add("当前工程："_text + state.projectFolder);
  lines.succeeded();
  return exitSuccess;
}

}  // namespace quillora
