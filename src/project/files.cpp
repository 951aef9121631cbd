#include "project/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "project/file_descriptor.h"
#include "project/file_replace.h"
#include "project/paths.h"

namespace quillora {

namespace {

WriteFaultHook writeFault = nullptr;

bool faultAt(const char* stage) { return writeFault && writeFault(stage); }

// Up to `limit` bytes from the start; with `whole`, the file is unreadable
// when it holds more. Only regular files are read, and opening never waits
// (a FIFO would block until someone writes to it).
ByteBlock readUpTo(const FsPath& path, std::size_t limit, bool whole) {
  ByteBlock bytes;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return bytes;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return bytes;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  if (whole && size > limit) return bytes;  // refused before anything is allocated
  // One byte more than the size shows whether the file grew while it was read.
  bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit + (whole ? 1 : 0), size + 1)));
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used >= limit) break;
      bytes.resize(std::min(limit + (whole ? 1 : 0), bytes.size() * 2 + 4096));
    }
    ssize_t got = readSome(fd.get(), bytes.data() + used, bytes.size() - used);
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (whole && used > limit) return ByteBlock();
  bytes.resize(std::min(used, limit));
  return bytes;
}

}  // namespace

void setWriteFaultHookForTests(WriteFaultHook hook) { writeFault = hook; }

ByteBlock readFileStart(const Text& path, int n) {
  if (path.empty() || n <= 0) return ByteBlock();
  return readUpTo(toFsPath(path), static_cast<std::size_t>(n), false);
}

bool fileHasUtf8Bom(const Text& path) {
  ByteBlock start = readFileStart(path, 3);
  return start.size() == 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF;
}

ByteBlock readWholeFile(const Text& path) { return readWholeFile(toFsPath(path), kXmlReadLimit); }

ByteBlock readWholeFile(const Text& path, std::size_t limit) { return readWholeFile(toFsPath(path), limit); }

ByteBlock readWholeFile(const FsPath& path, std::size_t limit) {
  if (path.empty()) return ByteBlock();
  return readUpTo(path, limit, true);
}

namespace {

// Where a new file cannot be put in place (the folder is not writable, or the
// file has other names that must see the change), the file itself is rewritten
// and flushed; a failure part-way can leave it changed, and says so.
bool writeInPlace(const FsPath& target, const ByteBlock& bytes) {
  UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
  if (!fd) return false;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  bool ok = !faultAt("write") && writeAll(fd.get(), bytes.data(), bytes.size()) &&
            ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0;
  ok = ok && !faultAt("sync") && ::fsync(fd.get()) == 0;
  return fd.closeChecked() && ok;
}

}  // namespace

bool writeWholeFile(const Text& path, const ByteBlock& bytes) { return writeWholeFile(toFsPath(path), bytes); }

bool writeWholeFile(const FsPath& path, const ByteBlock& bytes) {
  if (path.empty()) return false;
  const FsPath target = replacementTarget(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && (!S_ISREG(existing.st_mode) || !userMayWrite(target, existing))) return false;
  if (exists && existing.st_nlink > 1) return writeInPlace(target, bytes);

  Replacement replacement;
  if (!beginReplacement(target, exists ? &existing : nullptr, replacement))
    return exists && (errno == EACCES || errno == EPERM) && writeInPlace(target, bytes);
  const int fd = replacement.fd.get();
  bool ok = !faultAt("write") && writeAll(fd, bytes.data(), bytes.size());
  ok = ok && !faultAt("sync") && ::fsync(fd) == 0;
  if (!ok || faultAt("rename")) {
    abandonReplacement(replacement);
    return false;
  }
  return putReplacementInPlace(replacement);
}

}  // namespace quillora
