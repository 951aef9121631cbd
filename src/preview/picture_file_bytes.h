#pragma once
// A picture file's bytes as they are kept or taken apart in memory: the whole
// file within a limit, or its first bytes for its header. Each says why it
// read nothing. Safe to call on any thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "preview/picture_format.h"
#include "project/file_descriptor.h"
#include "project/files.h"
#include "project/paths.h"

namespace quillora {

enum class PictureFileFault { None, Missing, Unreadable, TooLarge };

struct PictureFileBytes {
  PictureFileFault fault = PictureFileFault::None;
  ByteBlock bytes;
  std::uint64_t fileSize = 0;  // of the whole file, when it could be asked
};

// The whole file; beyond limit bytes nothing is read (TooLarge).
PictureFileBytes readPictureFileBytes(const FsPath& file, std::size_t limit = kPictureReadLimit);
// At most its first n bytes: what a header reader looks at.
PictureFileBytes readPictureFileStart(const FsPath& file, std::size_t n = kPictureHeaderBytes);

// A picture file opened now to be read later, elsewhere: the read sees the
// file as it was opened, even if it is replaced or removed meanwhile. Opening
// reads nothing, so it may happen on a window's thread.
struct OpenPictureFile {
  PictureFileFault fault = PictureFileFault::Missing;
  FsPath file;
  std::shared_ptr<const UniqueFd> fd;  // shared, so that a job holding it can be copied
};
OpenPictureFile openPictureFile(const FsPath& file);
// The whole of the file opened, as readPictureFileBytes reads a path.
PictureFileBytes readPictureFileBytes(const OpenPictureFile& opened, std::size_t limit = kPictureReadLimit);

}  // namespace quillora
