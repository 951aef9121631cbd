/*
 * Classifies a file by its first four bytes, and both predicates draw on that one result; a file
 * that cannot be opened or is too short counts as no archive.
 */
#include "zip/zip_signature.h"

#include <fcntl.h>

#include "project/file_descriptor.h"

namespace quillora {

namespace {

enum class ZipStart { None, LocalHeader, EndRecord };

ZipStart zipStartOf(const FsPath& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  // Zeroed so that bytes a short file lacks cannot match a signature.
  unsigned char start[4] = {};
  if (!fd || !readAt(fd.get(), 0, start, sizeof start) || start[0] != 'P' || start[1] != 'K') return ZipStart::None;
  if (start[2] == 3 && start[3] == 4) return ZipStart::LocalHeader;
  if (start[2] == 5 && start[3] == 6) return ZipStart::EndRecord;
  return ZipStart::None;
}

}  // namespace

bool startsWithLocalHeader(const FsPath& file) { return zipStartOf(file) == ZipStart::LocalHeader; }

bool startsAsZipArchive(const FsPath& file) { return zipStartOf(file) != ZipStart::None; }

}  // namespace quillora
