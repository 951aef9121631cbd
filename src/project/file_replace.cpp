#include "project/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "project/file_system.h"

namespace quillora {

bool userMayWrite(const FsPath& path, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & S_IWUSR) != 0;
  return ::access(path.c_str(), W_OK) == 0;
}

namespace {

constexpr const char* kTemporaryMark = ".new-";
constexpr std::size_t kUniqueLength = 6;  // mkostemp's XXXXXX

// New files left by a writer that was killed: one still being written is held
// locked by its writer, so only those that nobody holds are removed.
void removeAbandonedTemporaries(const FsPath& folder, const FsPath& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::size_t length = std::strlen(entry->d_name);
    if (length != prefix.size() + kUniqueLength || prefix.compare(0, prefix.size(), entry->d_name, prefix.size()) != 0)
      continue;
    UniqueFd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace

bool beginReplacement(const FsPath& target, const struct stat* existing, Replacement& out) {
  std::size_t slash = target.rfind('/');
  FsPath folder = slash == FsPath::npos ? FsPath(".") : (slash == 0 ? FsPath("/") : target.substr(0, slash));
  FsPath name = slash == FsPath::npos ? target : target.substr(slash + 1);
  if (name.empty()) return false;
  // A name of 255 bytes leaves no room for the marks around it.
  if (name.size() > 200) name.resize(200);
  const FsPath prefix = "." + name + kTemporaryMark;
  removeAbandonedTemporaries(folder, prefix);
  FsPath temporary = joinFsPath(folder, prefix + "XXXXXX");
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Held while it is written, so another writer's clean-up leaves it alone.
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  out.fd = UniqueFd(fd);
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
  bool ok = !flush || ::fsync(replacement.fd.get()) == 0;
  ok = replacement.fd.closeChecked() && ok;
  ok = ok && ::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
  if (!ok) abandonReplacement(replacement);
  return ok;
}

void abandonReplacement(Replacement& replacement) {
  replacement.fd = UniqueFd();
  if (!replacement.temporary.empty()) ::unlink(replacement.temporary.c_str());
  replacement.temporary.clear();
}

}  // namespace quillora
