#include "project/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "project/file_descriptor.h"

namespace quillora {

namespace {

EntryKind kindOfMode(mode_t mode) {
  if (S_ISLNK(mode)) return EntryKind::Link;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISREG(mode)) return EntryKind::File;
  return EntryKind::Other;
}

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
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    EntryKind kind;
    switch (entry->d_type) {
      case DT_REG: kind = EntryKind::File; break;
      case DT_DIR: kind = EntryKind::Folder; break;
      case DT_LNK: kind = EntryKind::Link; break;
      case DT_UNKNOWN: kind = entryKind(joinFsPath(folder, name)); break;
      default: kind = EntryKind::Other; break;
    }
    entries.push_back({name, kind});
  }
  ::closedir(dir);
  return entries;
}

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
  std::size_t slash = path.find_last_of('/');
  if (slash != FsPath::npos && slash > 0) {
    FsPath parent = path.substr(0, slash);
    if (!isFolder(parent) && !makeFolders(parent)) return false;
  }
  return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(path));
}

bool removeTree(const FsPath& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return ::unlink(path.c_str()) == 0;
  for (const ListedEntry& entry : listFolder(path)) removeTree(joinFsPath(path, entry.name));
  return ::rmdir(path.c_str()) == 0;
}

bool removeFile(const FsPath& path) { return ::unlink(path.c_str()) == 0; }

bool renameEntry(const FsPath& from, const FsPath& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool copyFile(const FsPath& from, const FsPath& to) {
  // Non-blocking, so that a FIFO in a regular file's place cannot hold the copy.
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!in) return false;
  struct stat info {};
  if (::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, info.st_mode & 0777));
  if (!out) return false;
  bool ok = copyFileData(in.get(), out.get());
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  // The copy's times only inform; its content is what must arrive.
  (void)::futimens(out.get(), times);
  return out.closeChecked() && ok;
}

bool copyTree(const FsPath& from, const FsPath& to) {
  if (!isFolder(from)) return false;
  if (!makeFolder(to) && !isFolder(to)) return false;
  bool ok = true;
  for (const ListedEntry& entry : listFolder(from)) {
    FsPath source = joinFsPath(from, entry.name);
    FsPath target = joinFsPath(to, entry.name);
    if (entry.kind == EntryKind::File) ok = copyFile(source, target) && ok;
    else if (entry.kind == EntryKind::Folder) ok = copyTree(source, target) && ok;
  }
  return ok;
}

void removeLinksBelow(const FsPath& folder) {
  for (const ListedEntry& entry : listFolder(folder)) {
    FsPath path = joinFsPath(folder, entry.name);
    if (entry.kind == EntryKind::Link) ::unlink(path.c_str());
    else if (entry.kind == EntryKind::Folder) removeLinksBelow(path);
  }
}

}  // namespace quillora
