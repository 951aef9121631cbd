/*
 * Finds where the program and its writable data live, and prepares the tool link, the themes
 * folder and the editor path. The data folder is derived from the program folder, and the
 * extractor link is then placed in whichever folder the caller passes.
 */
#include "app/startup.h"

#include <unistd.h>

#include <pwd.h>

#include <climits>
#include <cstdlib>

#include "package/extract_tool.h"
#include "package/unpack.h"
#include "project/file_system.h"

namespace quillora {

Text currentProgramFolder() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the text is built from the returned length. On failure
  // the working folder "." stands in.
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return ".";
  const FsPath exe(std::string(buffer, static_cast<std::size_t>(length)));
  return fromFsName(exe.parent());
}

Text programDataFolder(const Text& programFolder) {
  const FsPath own = toFsPath(programFolder);
  // The mark is needed besides access(), which reports a folder as writable to root even when it
  // is shared.
  if (::access(own.c_str(), W_OK) == 0 && !entryExists(own / kSharedProgramFolderMark)) return programFolder;
  FsPath data;
  const char* xdgData = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
  if (xdgData && xdgData[0] == '/') {
    data = FsPath(std::string(xdgData));
  } else {
    const char* home = std::getenv("HOME");
    // The user database is asked only when HOME is unset or not absolute; if it knows no such user
    // either, /tmp is the base.
    const passwd* user = home && home[0] == '/' ? nullptr : ::getpwuid(::getuid());
    data = FsPath(std::string(home && home[0] == '/' ? home : user ? user->pw_dir : "/tmp")) / ".local/share";
  }
  const FsPath folder = data / "quillora";
  makeFolders(folder);
  return fromFsName(folder);
}

void deployExtractor(const Text& programFolder, const Text& toolTarget) {
  const FsPath tool = toFsPath(extractorToolPath(programFolder));
  if (entryExists(tool)) return;
  const FsPath target = toFsPath(toolTarget);
  if (!entryExists(target)) return;
  if (::symlink(target.c_str(), tool.c_str()) != 0) {
    // A read-only program folder: unpacking then has no fallback tool.
  }
}

void detectEditor(AppState& state, const Text& editorPath) {
  // An empty path means there is no editor.
  state.editorProgram = entryExists(toFsPath(editorPath)) ? editorPath : Text();
}

void runStartupSteps(AppState& state, const Text& programFolder, const Text& toolTarget, const Text& editorPath) {
  state.previewWidth = 480;
  state.previewHeight = 800;
  deployExtractor(programFolder, toolTarget);
  removeUnpackLeftovers(themesFolder(programFolder));
  detectEditor(state, editorPath);
}

}  // namespace quillora
