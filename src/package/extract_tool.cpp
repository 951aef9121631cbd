#include "package/extract_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "project/file_system.h"
#include "project/paths.h"

extern char** environ;

namespace quillora {

Text extractorToolPath(const Text& programFolder) { return joinPath(programFolder, "unzip"); }

void extractWithTool(const Text& archive, const Text& targetFolder, const Text& programFolder) {
  FsPath tool = toFsPath(extractorToolPath(programFolder));
  FsPath archivePath = toFsPath(textTrim(archive));
  FsPath folderPath = toFsPath(textTrim(targetFolder));

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {tool.data(),          const_cast<char*>("-o"), const_cast<char*>("-qq"), archivePath.data(),
                  const_cast<char*>("-d"), folderPath.data(),      nullptr};
  pid_t child = 0;
  int started = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started == 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The tool creates the links an archive asks for; none may point a project elsewhere.
  removeLinksBelow(folderPath);
}

}  // namespace quillora
