/*
 * Opens picture files and reads them whole or in part, turning failures into a fault value.
 * Reading by path is opening followed by readOpened; a file opened earlier joins at that second
 * step, so both follow the same rules.
 */
#include "preview/picture_file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "preview/picture_decode_watch.h"

namespace quillora {
namespace {

PictureFileBytes readOpened(const OpenPictureFile& opened, std::size_t limit, bool wholeOnly) {
  PictureFileBytes out;
  if (opened.fault != PictureFileFault::None) {
    out.fault = opened.fault;
    return out;
  }
  const int fd = opened.fd->get();
  // Asked of the descriptor, not the path, so the answer belongs to the file that will be read.
  // Directories and FIFOs are refused here, as opening them may succeed.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    out.fault = PictureFileFault::Unreadable;
    return out;
  }
  out.fileSize = static_cast<std::uint64_t>(info.st_size);
  // fileSize is already set, so a caller can still name the size of a file that is too large.
  if (wholeOnly && out.fileSize > limit) {
    out.fault = PictureFileFault::TooLarge;
    return out;
  }
  out.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(out.fileSize, limit)));
  // An empty file is no fault: it gives no bytes and skips the read. After a failed read the block
  // is cleared, so no half-filled bytes get out.
  if (!out.bytes.empty() && !readAt(fd, 0, out.bytes.data(), out.bytes.size())) {
    out.bytes.clear();
    out.fault = PictureFileFault::Unreadable;
  }
  return out;
}

PictureFileBytes readUpTo(const FsPath& file, std::size_t limit, bool wholeOnly) {
  notePictureRead(file);
  return readOpened(openPictureFile(file), limit, wholeOnly);
}

}  // namespace

PictureFileBytes readPictureFileBytes(const FsPath& file, std::size_t limit) { return readUpTo(file, limit, true); }

PictureFileBytes readPictureFileStart(const FsPath& file, std::size_t n) { return readUpTo(file, n, false); }

OpenPictureFile openPictureFile(const FsPath& file) {
  // Non-blocking: a FIFO of a picture's name must not hang the opener.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  // ENOTDIR means that a parent in the path is no directory, so the file cannot exist either.
  if (!fd) return {errno == ENOENT || errno == ENOTDIR ? PictureFileFault::Missing : PictureFileFault::Unreadable, file, nullptr};
  return {PictureFileFault::None, file, std::make_shared<const UniqueFd>(std::move(fd))};
}

PictureFileBytes readPictureFileBytes(const OpenPictureFile& opened, std::size_t limit) {
  notePictureRead(opened.file);
  return readOpened(opened, limit, true);
}

}  // namespace quillora
