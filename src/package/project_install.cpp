#include "package/project_install.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "project/file_system.h"
#include "project/folder_lock.h"
#include "project/project_files.h"

namespace quillora {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isFolderAt(int parent, const char* name) {
  struct stat info {};
  return ::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> namesIn(int folder) {
  std::vector<std::string> names;
  const int own = ::openat(folder, ".", kFolderFlags);
  if (own < 0) return names;
  DIR* listing = ::fdopendir(own);
  if (!listing) {
    ::close(own);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

// A folder found in the target is never replaced by a file, so what the user
// kept beside the package stays; everything else of the source replaces what
// is there. Each level is opened without following links.
void moveEntriesOver(int from, int to) {
  for (const std::string& name : namesIn(from)) {
    const char* n = name.c_str();
    if (isFolderAt(to, n)) {
      if (!isFolderAt(from, n)) continue;
      UniqueFd source(::openat(from, n, kFolderFlags)), target(::openat(to, n, kFolderFlags));
      if (source && target) moveEntriesOver(source.get(), target.get());
      continue;
    }
    // A folder cannot be renamed over a file: the file goes first.
    if (::renameat(from, n, to, n) != 0 && (errno == ENOTDIR || errno == EISDIR || errno == EEXIST) &&
        ::unlinkat(to, n, 0) == 0)
      ::renameat(from, n, to, n);
  }
}

int renameFlags(int themes, const FsPath& from, const FsPath& to, unsigned flags) {
  return ::renameat2(themes, from.c_str(), themes, to.c_str(), flags);
}

// Where the file system cannot exchange or refuse in one step: under the lock
// only another program could come between the two renames.
bool renameWithoutExchange(int themes, const FsPath& staging, const FsPath& name, bool replacing) {
  if (!replacing) {
    if (::faccessat(themes, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) return false;
    return ::renameat(themes, staging.c_str(), themes, name.c_str()) == 0;
  }
  const FsPath aside = staging + "-old";
  if (::renameat(themes, name.c_str(), themes, aside.c_str()) != 0) return false;
  if (::renameat(themes, staging.c_str(), themes, name.c_str()) != 0) {
    ::renameat(themes, aside.c_str(), themes, name.c_str());
    return false;
  }
  ::renameat(themes, aside.c_str(), themes, staging.c_str());  // removed as the old project below
  return true;
}

}  // namespace

UniqueFd openThemesFolder(const FsPath& themes) {
  UniqueFd fd(::open(themes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Another unpack may make it at the same moment.
  if (!fd && errno == ENOENT && (::mkdir(themes.c_str(), 0777) == 0 || errno == EEXIST))
    fd = UniqueFd(::open(themes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd;
}

ThemesLock::ThemesLock(int themesFolder) : folder_(themesFolder) {
  while (::flock(folder_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

ThemesLock::~ThemesLock() { ::flock(folder_, LOCK_UN); }

std::optional<StagingFolder> makeStagingFolder(int themes, const FsPath& prefix) {
  for (int n = 0; n < 10000; ++n) {
    const FsPath name = prefix + (n == 0 ? FsPath() : FsPath(std::to_string(n)));
    if (::mkdirat(themes, name.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    if (UniqueFd held = lockFolderAt(themes, name)) return StagingFolder{name, std::move(held)};
    ::unlinkat(themes, name.c_str(), AT_REMOVEDIR);
    return std::nullopt;
  }
  return std::nullopt;
}

ProjectPlace projectPlace(int themes, const FsPath& name) {
  struct stat info {};
  if (::fstatat(themes, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? ProjectPlace::Free : ProjectPlace::Other;
  if (!S_ISDIR(info.st_mode)) return ProjectPlace::Other;
  UniqueFd project(::openat(themes, name.c_str(), kFolderFlags));
  if (!project) return ProjectPlace::Other;
  struct stat description {};
  if (::fstatat(project.get(), kDescriptionFileName, &description, AT_SYMLINK_NOFOLLOW) != 0)
    return ProjectPlace::Folder;
  return S_ISREG(description.st_mode) ? ProjectPlace::Project : ProjectPlace::Other;
}

bool installProject(int themes, const StagingFolder& staging, const FsPath& name, ProjectPlace place) {
  if (place == ProjectPlace::Folder) {
    UniqueFd project(::openat(themes, name.c_str(), kFolderFlags));
    if (!project) return false;
    moveEntriesOver(staging.held.get(), project.get());
    struct stat description {};
    return ::fstatat(project.get(), kDescriptionFileName, &description, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(description.st_mode);
  }
  const bool replacing = place != ProjectPlace::Free;
  if (renameFlags(themes, staging.name, name, replacing ? RENAME_EXCHANGE : RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (!renameWithoutExchange(themes, staging.name, name, replacing)) return false;
  }
  return true;  // what stood there before now stands at the staging name
}

}  // namespace quillora
