#include "project/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "project/file_system.h"
#include "project/work_names.h"

namespace quillora {

bool userMayWrite(const FsPath& path, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & S_IWUSR) != 0;
  return ::access(path.c_str(), W_OK) == 0;
}

FsPath replacementTarget(const FsPath& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return FsPath(std::string(resolved));
  }
  return path;
}

namespace {

// New files left by a writer that was killed: one still being written is held
// locked by its writer until it is renamed, so only those that nobody holds
// are removed.
void removeAbandonedTemporaries(const FsPath& folder, const FsPath& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::size_t length = std::strlen(entry->d_name);
    const std::string& start = prefix.bytes();
    if (length != start.size() + kWorkUniqueLength || start.compare(0, start.size(), entry->d_name, start.size()) != 0)
      continue;
    UniqueFd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// A new file, locked so that another writer's clean-up leaves it alone. That
// clean-up may have locked and removed it in the moment before: then it is
// gone (or about to be), and another is made.
UniqueFd makeLockedTemporary(const FsPath& folder, const FsPath& prefix, FsPath& temporary) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string pattern = (folder / (prefix + "XXXXXX")).bytes();
    UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    temporary = FsPath(std::move(pattern));
    if (!fd) return fd;
    struct stat info {};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &info) == 0 && info.st_nlink > 0) return fd;
    // Whoever holds it removes it; one already unlinked is simply let go.
  }
  errno = EAGAIN;
  temporary = FsPath();
  return UniqueFd();
}

}  // namespace

bool beginReplacement(const FsPath& target, const struct stat* existing, Replacement& out) {
  const FsPath folder = target.parentFolder();
  const FsPath name = target.name();
  if (name.empty()) return false;
  const FsPath prefix = workNamePrefix(name, kReplacementMark);
  removeAbandonedTemporaries(folder, prefix);
  FsPath temporary;
  UniqueFd made = makeLockedTemporary(folder, prefix, temporary);
  if (!made) return false;
  const int fd = made.get();
  out.fd = std::move(made);
  out.temporary = temporary;
  out.target = target;

  mode_t mode;
  if (existing) {
    mode = existing->st_mode & 07777;
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      // Only root may hand a file to another owner; the content matters more.
    }
  } else {
    mode = 0666 & ~static_cast<mode_t>(currentUmask());
  }
  if (::fchmod(fd, mode) != 0) {
    abandonReplacement(out);
    return false;
  }
  return true;
}

bool commitReplacement(Replacement& replacement, bool flush) {
  if (flush && ::fsync(replacement.fd.get()) != 0) {
    abandonReplacement(replacement);
    return false;
  }
  return putReplacementInPlace(replacement);
}

bool putReplacementInPlace(Replacement& replacement) {
  // The lock belongs to the open file, which this copy keeps open until the
  // rename: closed earlier, the finished file would look abandoned.
  const UniqueFd lock(::dup(replacement.fd.get()));
  const bool ok = replacement.fd.closeChecked() && lock &&
                  ::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
  if (!ok) abandonReplacement(replacement);
  return ok;
}

void abandonReplacement(Replacement& replacement) {
  replacement.fd = UniqueFd();
  if (!replacement.temporary.empty()) ::unlink(replacement.temporary.c_str());
  replacement.temporary = FsPath();
}

}  // namespace quillora
