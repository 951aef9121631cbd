/*
 * Weighs a part before packing and, after a failure, walks it again for the path to blame. Each
 * walk goes depth first in listing order and stops at its first finding, except the weighing,
 * which adds up the whole tree. No results are kept between calls, so a tree that changes
 * meanwhile can give a different answer.
 */
#include "package/pack_faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "project/file_descriptor.h"
#include "project/file_system.h"
#include "zip/zip_format.h"

namespace quillora {

namespace {

void weighInto(const FsPath& folder, TreeWeight& weight) {
  for (const ListedEntry& entry : listFolder(folder)) {
    const FsPath path = folder / entry.name;
    if (entry.kind == EntryKind::Folder) {
      // The folder counts besides its contents: a subfolder holding one file adds 2. The top
      // folder is left for the caller to add.
      ++weight.entries;
      weighInto(path, weight);
    } else if (entry.kind == EntryKind::File) {
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      ++weight.entries;
      const auto size = static_cast<std::uint64_t>(info.st_size);
      weight.bytes += size;
      // A size equal to the limit still fits; later oversized files do not replace the first.
      if (size > zip::maxSize32 && weight.tooLarge.empty()) weight.tooLarge = path;
    }
  }
}

bool readsToTheEnd(const FsPath& file) {
  // O_NONBLOCK keeps the open from hanging on a pipe that took the file's place.
  UniqueFd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!in) return errno == ENOENT || errno == ELOOP;  // gone or a link: not packed anyway
  char buffer[1 << 16];
  for (;;) {
    // Opening proves too little: a disk error may show only while reading.
    const ssize_t got = readSome(in.get(), buffer, sizeof buffer);
    if (got <= 0) return got == 0;
  }
}

}  // namespace

TreeWeight weighTree(const FsPath& path) {
  TreeWeight weight;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return weight;
  if (S_ISDIR(info.st_mode)) {
    weighInto(path, weight);
  } else if (S_ISREG(info.st_mode)) {
    weight.bytes = static_cast<std::uint64_t>(info.st_size);
    weight.entries = 1;
    if (weight.bytes > zip::maxSize32) weight.tooLarge = path;
  }
  return weight;
}

FsPath firstUnreadable(const FsPath& path) {
  const EntryKind kind = entryKind(path);
  if (kind == EntryKind::File) return readsToTheEnd(path) ? FsPath() : path;
  if (kind != EntryKind::Folder) return FsPath();
  if (!canListFolder(path)) return path;
  for (const ListedEntry& entry : listFolder(path)) {
    if (entry.kind != EntryKind::File && entry.kind != EntryKind::Folder) continue;
    FsPath found = firstUnreadable(path / entry.name);
    if (!found.empty()) return found;
  }
  return FsPath();
}

bool lacksRoom(const FsPath& folder, std::uint64_t bytes) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return false;
  // Widened before multiplying; 1000 free blocks of 4096 hold 4096000 bytes, so only a larger need
  // lacks room.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize < bytes;
}

FsPath firstNotCopied(const FsPath& from, const FsPath& to) {
  if (!isFolder(to)) return from;
  for (const ListedEntry& entry : listFolder(from)) {
    const FsPath source = from / entry.name;
    const FsPath target = to / entry.name;
    if (entry.kind == EntryKind::Folder) {
      FsPath missing = firstNotCopied(source, target);
      if (!missing.empty()) return missing;
    } else if (entry.kind == EntryKind::File) {
      struct stat a {}, b {};
      if (::lstat(source.c_str(), &a) != 0) continue;  // gone since it was listed
      // Sizes are compared, not contents.
      if (::lstat(target.c_str(), &b) != 0 || !S_ISREG(b.st_mode) || a.st_size != b.st_size) return source;
    }
  }
  // A folder that cannot be listed was not copied either.
  return canListFolder(from) ? FsPath() : from;
}

}  // namespace quillora
