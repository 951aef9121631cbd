#pragma once
// The walk of a folder tree in archive order, apart from the writing of entries:
// a folder's files in listing order, then for each sub-folder its own entry and
// walk. Folders are opened relative to their parent, and only the folder being
// read is held open, so neither path length nor depth limits the walk.
#include <functional>

#include "project/paths.h"

namespace quillora {

struct WalkedFile {
  int folderFd;           // the folder that holds the file, open while the call runs
  const FsPath& fsName;   // the file's name in that folder
  const Text& entryName;  // its path below the root, "/" between the parts
};

struct TreeWalk {
  // Each returns false to stop the walk as failed.
  std::function<bool(const WalkedFile&)> file;
  std::function<bool(const Text& entryName)> folder;
};

// false when a folder cannot be opened or read, or a callback stopped the walk.
// A sub-folder or file that vanished before it was reached is passed over.
bool walkFolderTree(const FsPath& root, const TreeWalk& walk);

}  // namespace quillora
