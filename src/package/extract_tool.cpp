#include "package/extract_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "project/file_system.h"
#include "project/paths.h"
#include "zip/zip_reader.h"

extern char** environ;

namespace quillora {

Text extractorToolPath(const Text& programFolder) { return joinPath(programFolder, "unzip"); }

namespace {

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void becomeTool(char* const argv[], rlim_t largestFile) {
  ::setsid();  // no controlling terminal: a password prompt fails instead of waiting
  int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (null > 2) ::close(null);
  }
  struct rlimit limit = {largestFile, largestFile};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, SIG_DFL);
  ::execve(argv[0], argv, environ);
  ::_exit(127);
}

}  // namespace

ToolEnd extractWithTool(const FsPath& archive, const FsPath& targetFolder, const Text& programFolder) {
  std::string tool = toFsPath(extractorToolPath(programFolder)).bytes();
  std::string archivePath = archive.bytes();
  std::string folderPath = targetFolder.bytes();

  struct stat info {};
  if (::stat(archive.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return ToolEnd::Failed;
  // Without a directory the tool's output cannot be bounded in advance, so it does not run.
  std::optional<ArchivePlan> plan = planArchive(archive);
  if (!plan) return ToolEnd::Failed;
  if (!leavesRoom(targetFolder, plan->bytesNeeded(), plan->inodesNeeded())) return ToolEnd::NoRoom;

  char* argv[] = {tool.data(),          const_cast<char*>("-o"), const_cast<char*>("-qq"), archivePath.data(),
                  const_cast<char*>("-d"), folderPath.data(),      nullptr};
  int status = -1;
  pid_t child = ::fork();
  if (child == 0) becomeTool(argv, static_cast<rlim_t>(plan->largestSize));
  if (child > 0) {
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The tool creates the links and modes an archive asks for; a project holds
  // neither links nor files its owner cannot read and write.
  settleExtractedTree(targetFolder);
  if (!leavesRoom(targetFolder, 0, 0)) return ToolEnd::NoRoom;
  // 0 is success and 1 success with warnings (a stub before the archive, say);
  // anything else left entries out.
  const bool whole = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  return whole ? ToolEnd::Done : ToolEnd::Failed;
}

}  // namespace quillora
