#pragma once
// Work folders held locked by the run that uses them: a run that finds one
// nobody holds knows that the run which made it was killed, and removes it.
#include "project/file_descriptor.h"
#include "project/paths.h"

namespace quillora {

// Opens a folder without following a link and locks it without waiting;
// invalid when it cannot be opened or someone else holds it. `parent` may be
// AT_FDCWD, with `name` a path.
UniqueFd lockFolderAt(int parent, const FsPath& name);
UniqueFd lockFolder(const FsPath& path);

struct LockedFolder {
  FsPath path;  // empty when none was made
  UniqueFd held;
  int error = 0;  // errno of the failure
};

// A fresh folder in `parent` named `prefix` and six unique characters, made
// with mkdtemp's private permissions and locked before it is handed out.
LockedFolder makeLockedFolder(const FsPath& parent, const FsPath& prefix);

// Removes, with everything in them, the folders in `parent` of this user that
// makeLockedFolder named with `prefix` and that no running work holds.
void removeAbandonedFolders(const FsPath& parent, const FsPath& prefix);

}  // namespace quillora
