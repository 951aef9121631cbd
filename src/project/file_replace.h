#pragma once
// Replacing a file by a new one written beside it: the earlier file stays whole
// until the new one is complete and on disk, then a rename puts it in place.
#include <sys/stat.h>

#include "project/file_descriptor.h"
#include "project/paths.h"

namespace quillora {

// Whether this user may change an existing file. The kernel never refuses root,
// so for root a file without its owner write bit counts as read-only.
bool userMayWrite(const FsPath& path, const struct stat& info);

// The file a save of `path` replaces: a symbolic link is written through.
FsPath replacementTarget(const FsPath& path);

// A new file beside its target, with the mode (and, for root, the owner) of the
// file it will replace or the ordinary mode of a new one.
struct Replacement {
  UniqueFd fd;
  FsPath temporary;
  FsPath target;
};

// false when no file can be created beside the target (errno tells why).
bool beginReplacement(const FsPath& target, const struct stat* existing, Replacement& out);
// Flushes (when asked), closes and renames over the target; on any failure the
// temporary file is removed and the target is as it was.
bool commitReplacement(Replacement& replacement, bool flush = true);
// The same without the flush, for a caller that flushed already.
bool putReplacementInPlace(Replacement& replacement);
void abandonReplacement(Replacement& replacement);

}  // namespace quillora
