#pragma once
// What packing weighs of a part before it goes in, and what it finds out after
// one did not: the writer and the copy say only that they failed, so the file
// that cannot be read, or the disk that is full, is looked for here.
#include <cstdint>

#include "project/paths.h"

namespace quillora {

struct TreeWeight {
  std::uint64_t bytes = 0;    // of the regular files, links not followed
  std::uint64_t entries = 0;  // files and folders below, as an archive would hold them
  FsPath tooLarge;            // the first file the ZIP format cannot hold; empty when none
};

// A regular file, or a folder with everything below it.
TreeWeight weighTree(const FsPath& path);

// The first file below (or at) the path that cannot be opened or read to its
// end, or folder that cannot be listed; empty when everything reads.
FsPath firstUnreadable(const FsPath& path);

// Whether the file system holding the folder has less room left than `bytes`.
bool lacksRoom(const FsPath& folder, std::uint64_t bytes);

// The first file below `from` that did not arrive whole below `to`, or a folder
// that is missing there; empty when the copy is complete.
FsPath firstNotCopied(const FsPath& from, const FsPath& to);

}  // namespace quillora
