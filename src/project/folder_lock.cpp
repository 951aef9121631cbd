#include "project/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "project/file_system.h"
#include "project/work_names.h"

namespace quillora {

UniqueFd lockFolderAt(int parent, const FsPath& name) {
  UniqueFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return UniqueFd();
  return fd;
}

UniqueFd lockFolder(const FsPath& path) { return lockFolderAt(AT_FDCWD, path); }

LockedFolder makeLockedFolder(const FsPath& parent, const FsPath& prefix) {
  LockedFolder folder;
  // Another run's clean-up may take a folder in the moment before it is
  // locked: then it is gone, and another is made.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string pattern = (parent / (prefix + "XXXXXX")).bytes();
    if (!::mkdtemp(pattern.data())) {
      folder.error = errno;
      return folder;
    }
    const FsPath made(std::move(pattern));
    UniqueFd held = lockFolder(made);
    struct stat info {};
    // Locked, it can no longer be taken; it must still be the folder just made.
    if (held && ::fstat(held.get(), &info) == 0 && info.st_nlink > 0) {
      folder.path = made;
      folder.held = std::move(held);
      folder.error = 0;
      return folder;
    }
    folder.error = EAGAIN;
  }
  return folder;
}

void removeAbandonedFolders(const FsPath& parent, const FsPath& prefix) {
  for (const ListedEntry& entry : listFolder(parent)) {
    const std::string& name = entry.name.bytes();
    if (entry.kind != EntryKind::Folder || name.size() != prefix.bytes().size() + kWorkUniqueLength ||
        !name.starts_with(prefix.bytes()))
      continue;
    const FsPath path = parent / entry.name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) continue;
    if (UniqueFd held = lockFolder(path)) removeTree(path);
  }
}

}  // namespace quillora
