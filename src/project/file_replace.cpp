#include "project/file_replace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace quillora {

bool userMayWrite(const FsPath& path, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & S_IWUSR) != 0;
  return ::access(path.c_str(), W_OK) == 0;
}

bool beginReplacement(const FsPath& target, const struct stat* existing, Replacement& out) {
  std::size_t slash = target.rfind('/');
  FsPath folder = slash == FsPath::npos ? FsPath(".") : (slash == 0 ? FsPath("/") : target.substr(0, slash));
  FsPath name = slash == FsPath::npos ? target : target.substr(slash + 1);
  if (name.empty()) return false;
  // A name of 255 bytes leaves no room for the marks around it.
  if (name.size() > 200) name.resize(200);
  FsPath temporary = joinFsPath(folder, "." + name + ".new-XXXXXX");
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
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
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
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
