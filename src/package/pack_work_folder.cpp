/*
 * Sweeps out abandoned work folders beside the package, then makes a locked one.
 */
#include "package/pack_work_folder.h"

#include "project/file_system.h"
#include "project/folder_lock.h"
#include "project/work_names.h"

namespace quillora {

PackWorkFolder::PackWorkFolder(const FsPath& packagePath) {
  parent_ = packagePath.parentFolder();
  const FsPath prefix = workNamePrefix(packagePath.name(), kPackingMark);
  removeAbandonedFolders(parent_, prefix);
  LockedFolder made = makeLockedFolder(parent_, prefix);
  path_ = std::move(made.path);
  held_ = std::move(made.held);
  error_ = made.error;
}

PackWorkFolder::~PackWorkFolder() {
  // The tree goes while held_ still holds the lock: members are destroyed after this body.
  if (made()) removeTree(path_);
}

}  // namespace quillora
