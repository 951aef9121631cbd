/*
 * Walks a tree depth first with an explicit stack instead of recursion. Entering a folder lists
 * it, hands its files to the callback and pushes its sub-folders as a level; the loop then takes
 * the next sub-folder of the top level or climbs through "..". Throughout, the one open descriptor
 * must belong to the top level, since names are resolved against it.
 */
#include "zip/zip_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "project/file_descriptor.h"

namespace quillora {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Listing {
  std::vector<FsPath> files;
  std::vector<FsPath> folders;
};

// Reads the whole folder first: files and folders are visited in two rounds.
bool listAt(int folderFd, Listing& listing) {
  // closedir closes the descriptor it was given, so the stream gets a duplicate and the caller's
  // stays open.
  int copy = ::dup(folderFd);
  if (copy < 0) return false;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return false;
  }
  bool ok = true;
  for (;;) {
    // readdir returns null both at the end and on an error; only a cleared errno tells them apart.
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (!entry) {
      ok = errno == 0;
      break;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    unsigned char type = entry->d_type;
    // Some file systems report no type. Links, pipes and devices end up in neither list.
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone already
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_REG) listing.files.emplace_back(std::string(name));
    else if (type == DT_DIR) listing.folders.emplace_back(std::string(name));
  }
  ::closedir(dir);
  return ok;
}

// What is needed to resume a folder after its descriptor is closed; the prefix is empty for the
// root and otherwise ends in "/".
struct Level {
  std::vector<FsPath> folders;
  std::size_t next = 0;
  Text prefix;
  dev_t device = 0;
  ino_t inode = 0;
};

// Lists the open folder, hands over its files, and leaves its sub-folders for later.
bool enter(int folderFd, Text prefix, const TreeWalk& walk, std::vector<Level>& levels) {
  struct stat info {};
  Listing listing;
  if (::fstat(folderFd, &info) != 0 || !listAt(folderFd, listing)) return false;
  for (const FsPath& name : listing.files) {
    const Text entryName = prefix + fromFsName(name);
    if (!walk.file(WalkedFile{folderFd, name, entryName})) return false;
  }
  levels.push_back(Level{std::move(listing.folders), 0, std::move(prefix), info.st_dev, info.st_ino});
  return true;
}

}  // namespace

bool walkFolderTree(const FsPath& root, const TreeWalk& walk) {
  UniqueFd here(::open(root.c_str(), kFolderFlags));
  if (!here) return false;
  std::vector<Level> levels;
  if (!enter(here.get(), Text(), walk, levels)) return false;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.folders.size()) {
      // Popped first, so that back() is the parent whose identity is compared below.
      levels.pop_back();
      if (levels.empty()) break;
      // Back up one level; the folder must be the one left, not one moved in its place.
      UniqueFd parent(::openat(here.get(), "..", kFolderFlags));
      struct stat info {};
      if (!parent || ::fstat(parent.get(), &info) != 0 || info.st_dev != levels.back().device ||
          info.st_ino != levels.back().inode)
        return false;
      here = std::move(parent);
      continue;
    }
    // Advanced before the open, so a sub-folder that is passed over is not tried again.
    const FsPath& name = level.folders[level.next++];
    UniqueFd sub(::openat(here.get(), name.c_str(), kFolderFlags));
    if (!sub) {
      if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) continue;  // gone or replaced by a link
      return false;
    }
    // A text of its own, because enter() may reallocate the levels and leave `level` and `name`
    // dangling.
    const Text entryName = level.prefix + fromFsName(name);
    if (!walk.folder(entryName)) return false;
    here = std::move(sub);
    if (!enter(here.get(), entryName + "/", walk, levels)) return false;
  }
  return true;
}

}  // namespace quillora
