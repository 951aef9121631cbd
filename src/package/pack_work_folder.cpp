#include "package/pack_work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "project/file_system.h"

namespace quillora {

namespace {

constexpr const char* kWorkMark = ".packing-";
constexpr std::size_t kUniqueLength = 6;  // mkdtemp's XXXXXX

UniqueFd openAndLock(const FsPath& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return UniqueFd();
  return fd;
}

// Work folders of this user that no running packing holds.
void removeAbandoned(const FsPath& parent, const FsPath& prefix) {
  for (const ListedEntry& entry : listFolder(parent)) {
    if (entry.kind != EntryKind::Folder || entry.name.size() != prefix.size() + kUniqueLength ||
        entry.name.compare(0, prefix.size(), prefix) != 0)
      continue;
    const FsPath path = joinFsPath(parent, entry.name);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) continue;
    if (UniqueFd held = openAndLock(path)) removeTree(path);
  }
}

}  // namespace

PackWorkFolder::PackWorkFolder(const FsPath& packagePath) {
  const std::size_t slash = packagePath.rfind('/');
  parent_ = slash == FsPath::npos ? FsPath(".") : slash == 0 ? FsPath("/") : packagePath.substr(0, slash);
  FsPath name = slash == FsPath::npos ? packagePath : packagePath.substr(slash + 1);
  // A name of 255 bytes leaves no room for the marks around it.
  if (name.size() > 200) name.resize(200);
  const FsPath prefix = "." + name + kWorkMark;
  removeAbandoned(parent_, prefix);
  // Another packing's clean-up may take a folder in the moment before it is
  // locked: then it is gone, and another is made.
  for (int attempt = 0; attempt < 8 && !held_; ++attempt) {
    FsPath made = joinFsPath(parent_, prefix + "XXXXXX");
    if (!::mkdtemp(made.data())) {
      error_ = errno;
      return;
    }
    held_ = openAndLock(made);
    if (held_) path_ = made;
    else error_ = EAGAIN;
  }
}

PackWorkFolder::~PackWorkFolder() {
  if (made()) removeTree(path_);
}

}  // namespace quillora
