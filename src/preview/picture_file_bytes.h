#pragma once
// A picture file's bytes as they are kept or taken apart in memory: the whole
// file within a limit, or its first bytes for its header. Each says why it
// read nothing. Safe to call on any thread.
#include <cstddef>
#include <cstdint>

#include "preview/picture_format.h"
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

}  // namespace quillora
