/*
 * Lists, copies, creates and removes files and folders through plain POSIX calls, reporting
 * failure by return value. Tree removal, link removal and the settling of an extracted tree all
 * run on walkFolders, which hands their callbacks an open folder and a bare name, so no long path
 * is built on the way down. copyTree instead recurses over listFolder with full paths. Kinds come
 * from the directory entry where the file system supplies them, otherwise from a stat that does
 * not follow links.
 */
#include "project/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "project/file_descriptor.h"

#include "project/file_descriptor.h"

namespace quillora {

namespace {

EntryKind kindOfMode(mode_t mode) {
  if (S_ISLNK(mode)) return EntryKind::Link;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISREG(mode)) return EntryKind::File;
  return EntryKind::Other;
}

// Copies in pieces of up to 64 KiB until a read returns 0, the end of the file; a negative result
// is a failure, and what was already written stays.
bool copyFileData(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = readSome(from, buffer, sizeof buffer);
    if (got <= 0) return got == 0;
    if (!writeAll(to, buffer, static_cast<std::size_t>(got))) return false;
  }
}

}  // namespace

std::vector<ListedEntry> listFolder(const FsPath& folder) {
  std::vector<ListedEntry> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return entries;
  while (dirent* entry = ::readdir(dir)) {
    const char* listed = entry->d_name;
    if (std::strcmp(listed, ".") == 0 || std::strcmp(listed, "..") == 0) continue;
    FsPath name(std::string{listed});
    EntryKind kind;
    switch (entry->d_type) {
      case DT_REG: kind = EntryKind::File; break;
      case DT_DIR: kind = EntryKind::Folder; break;
      case DT_LNK: kind = EntryKind::Link; break;
      // Some file systems leave the type out of their listings, so the entry itself is asked.
      case DT_UNKNOWN: kind = entryKind(folder / name); break;
      default: kind = EntryKind::Other; break;
    }
    entries.push_back({std::move(name), kind});
  }
  ::closedir(dir);
  return entries;
}

bool canListFolder(const FsPath& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return fd.valid();
}

// An entry that cannot be examined, a missing one included, counts as Other.
EntryKind entryKind(const FsPath& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return EntryKind::Other;
  return kindOfMode(info.st_mode);
}

bool entryExists(const FsPath& path) {
  struct stat info {};
  return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

bool isFolder(const FsPath& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const FsPath& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool makeFolder(const FsPath& path) { return !path.empty() && ::mkdir(path.c_str(), 0777) == 0; }

bool makeFolders(const FsPath& path) {
  if (path.empty()) return false;
  if (isFolder(path)) return true;
  const FsPath parent = path.parent();
  // Recurses upwards until a folder exists: for "a/b/c" with only "a" there, "a/b" is made first,
  // then "a/b/c".
  if (!parent.empty() && parent != FsPath("/") && !isFolder(parent) && !makeFolders(parent)) return false;
  // Another process may make the folder between the check above and this call; that counts as
  // success, but a file of that name does not.
  return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(path));
}

bool removeTree(const FsPath& path) {
  struct stat info {};
  // Something already gone counts as removed; any other failure does not.
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return ::unlink(path.c_str()) == 0;
  // The walk's result is not needed: rmdir refuses a folder that still holds anything, so the last
  // call tells whether all went. Folders go on leaving, when their contents have been visited.
  walkFolders(path, true, [](int folder, const char* name, EntryKind) { ::unlinkat(folder, name, 0); },
              [](int parent, const char* name) { ::unlinkat(parent, name, AT_REMOVEDIR); });
  return ::rmdir(path.c_str()) == 0;
}

bool removeFile(const FsPath& path) { return ::unlink(path.c_str()) == 0; }

bool renameEntry(const FsPath& from, const FsPath& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool copyFile(const FsPath& from, const FsPath& to) {
  // Non-blocking, so that a FIFO in a regular file's place cannot hold the copy.
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!in) return false;
  struct stat info {};
  // Asked of the open descriptor, so the answer is about the very file that will be read.
  if (::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Only the permission bits are passed on, without set-user-ID and the like. The umask still
  // applies, and a file already there keeps its own mode.
  UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, info.st_mode & 0777));
  if (!out) return false;
  bool ok = copyFileData(in.get(), out.get());
  // Set after the data, since writing would move the modification time again.
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  // The copy's times only inform; its content is what must arrive.
  (void)::futimens(out.get(), times);
  // Closing comes first so that its result is checked even when the copy has failed.
  return out.closeChecked() && ok;
}

bool copyTree(const FsPath& from, const FsPath& to) {
  if (!isFolder(from)) return false;
  // A folder already there is copied into, and its other entries stay.
  if (!makeFolder(to) && !isFolder(to)) return false;
  bool ok = true;
  for (const ListedEntry& entry : listFolder(from)) {
    FsPath source = from / entry.name;
    FsPath target = to / entry.name;
    // The copy stands before "&& ok" so that one failure does not stop the remaining entries from
    // being copied.
    if (entry.kind == EntryKind::File) ok = copyFile(source, target) && ok;
    else if (entry.kind == EntryKind::Folder) ok = copyTree(source, target) && ok;
  }
  return ok;
}

void removeLinksBelow(const FsPath& folder) {
  walkFolders(folder, false, [](int at, const char* name, EntryKind kind) {
    if (kind == EntryKind::Link) ::unlinkat(at, name, 0);
  });
}

void settleExtractedTree(const FsPath& folder) {
  walkFolders(folder, true, [](int at, const char* name, EntryKind kind) {
    // The walk passes no folders here, so this catches links, FIFOs, sockets and devices.
    if (kind != EntryKind::File) {
      ::unlinkat(at, name, 0);
      return;
    }
    struct stat info {};
    // Only files lacking an owner bit are changed: 0444 becomes 0644, while 0644 is left alone.
    if (::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && (info.st_mode & 0600) != 0600)
      ::fchmodat(at, name, (info.st_mode & 07777) | 0600, 0);
  });
}

bool walkFolders(const FsPath& root, bool makeAccessible, const EntryVisit& visit, const FolderLeave& leave) {
  auto openFolderAt = [makeAccessible](int at, const char* name) {
    // Permissions are mended before opening, because without owner read the open itself would fail
    // for an ordinary user.
    if (makeAccessible) {
      struct stat info {};
      if (::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
          (info.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmodat(at, name, (info.st_mode & 07777) | S_IRWXU, 0);
    }
    return UniqueFd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  };
  // Lists one folder: other entries are visited at once, sub-folders kept for later.
  auto list = [&visit](int at, std::vector<FsPath>& folders) {
    // closedir closes the descriptor it was given, so the listing gets a duplicate and `at` stays
    // open for the walk.
    DIR* dir = ::fdopendir(::fcntl(at, F_DUPFD_CLOEXEC, 0));
    if (!dir) return false;
    while (dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      EntryKind kind = EntryKind::Other;
      if (entry->d_type == DT_DIR) kind = EntryKind::Folder;
      else if (entry->d_type == DT_REG) kind = EntryKind::File;
      else if (entry->d_type == DT_LNK) kind = EntryKind::Link;
      else if (entry->d_type == DT_UNKNOWN) {
        struct stat info {};
        if (::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0) kind = kindOfMode(info.st_mode);
      }
      if (kind == EntryKind::Folder) folders.emplace_back(std::string(name));
      else if (visit) visit(at, name, kind);
    }
    ::closedir(dir);
    return true;
  };

  const FsPath parentPath = root.parentFolder();
  const FsPath rootName = root.name();
  UniqueFd current;
  if (!rootName.empty()) {
    // The root is opened through its parent so that its own permissions can be mended too. A path
    // without a last name, such as "/", or an unreadable parent leads to the direct open below.
    UniqueFd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent) current = openFolderAt(parent.get(), rootName.c_str());
  }
  if (!current) current = UniqueFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!current) return false;

  // One descriptor at a time, climbing back through "..": depth is no limit,
  // neither of paths nor of open descriptors.
  struct Level {
    FsPath name;
    std::vector<FsPath> folders;
    std::size_t next = 0;
  };
  // The first level is the root. Its name stays empty, and `leave` is not called for it.
  std::vector<Level> levels(1);
  bool ok = list(current.get(), levels.back().folders);
  for (;;) {
    // Fetched anew each turn, as push_back may move the levels in memory.
    Level& top = levels.back();
    if (top.next < top.folders.size()) {
      FsPath name = top.folders[top.next++];
      UniqueFd child = openFolderAt(current.get(), name.c_str());
      if (!child) {
        // The folder is skipped and the walk goes on with its siblings, but the result stays
        // false.
        ok = false;
        continue;
      }
      current = std::move(child);
      levels.push_back(Level{std::move(name), {}, 0});
      ok = list(current.get(), levels.back().folders) && ok;
      continue;
    }
    if (levels.size() == 1) break;
    // With "a/c" and "b" below the root, the order is: enter a, enter c, leave c, leave a, enter
    // b, leave b. Without a way back up, the walk ends here.
    UniqueFd parent(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) return false;
    current = std::move(parent);
    // Taken out before the level is dropped, since `leave` needs the name once `current` is the
    // parent.
    FsPath name = std::move(levels.back().name);
    levels.pop_back();
    if (leave) leave(current.get(), name.c_str());
  }
  return ok;
}

unsigned currentUmask() {
  UniqueFd status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  char text[4096];
  const ssize_t n = status.valid() ? ::read(status.get(), text, sizeof text - 1) : -1;
  if (n > 0) {
    text[n] = '\0';
    // Skips eight characters, the newline, "Umask:" and a tab, then reads octal: "0022" gives 18.
    if (const char* line = std::strstr(text, "\nUmask:")) return static_cast<unsigned>(std::strtoul(line + 8, nullptr, 8));
  }
  // Without /proc: set and restored at once, as nothing better is to be had.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<unsigned>(mask);
}

}  // namespace quillora
