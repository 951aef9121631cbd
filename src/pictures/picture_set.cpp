/*
 * Keeps a list of pictures beside the folder it was read from, and carries the differences to disk
 * on a save. An item's original path tells where its file lies now, its path where it should lie,
 * and its content, when set, what should be written there. Edits change only the list;
 * savePictureSet compares it with loaded and moves both towards the disk's state step by step. A
 * step that fails leaves its difference in the set, so hasPictureEdits still reports it and a
 * later save tries again.
 */
#include "pictures/picture_set.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "project/file_descriptor.h"
#include "project/file_replace.h"
#include "project/file_system.h"
#include "project/files.h"

namespace quillora {

PictureSet loadPictureSet(const FsPath& componentFolder) {
  PictureSet set;
  set.componentFolder = componentFolder;
  for (ComponentPicture& picture : listComponentPictures(componentFolder)) {
    set.loaded.push_back(picture.relativePath);
    set.items.push_back({picture.relativePath, picture.relativePath, picture.fileSize, nullptr});
  }
  return set;
}

// Until a save renames it, a renamed picture's file still lies under its original path.
FsPath pictureSourcePath(const PictureSet& set, const PictureItem& item) {
  return set.componentFolder / (item.original.empty() ? item.path : item.original);
}

bool hasPictureEdits(const PictureSet& set) {
  std::size_t onDisk = 0;
  for (const PictureItem& item : set.items) {
    if (item.content || item.original != item.path) return true;
    ++onDisk;
  }
  // Every item left is unchanged here, so only deletions can differ: three loaded and two items
  // means one is to be deleted.
  return onDisk != set.loaded.size();
}

// A rename passes the item's own index as except, so that its present name is no clash; -1 matches
// no index.
bool hasPicturePath(const PictureSet& set, const FsPath& relativePath, int except) {
  for (std::size_t i = 0; i < set.items.size(); ++i)
    if (static_cast<int>(i) != except && set.items[i].path == relativePath) return true;
  return false;
}

PictureSource currentPictureSource(const PictureSet& set, const PictureItem& item) {
  return item.content ? PictureSource{FsPath(), item.content} : PictureSource{pictureSourcePath(set, item), nullptr};
}

bool replaceFileAtomically(const FsPath& target, const ByteBlock& bytes) {
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  // A rename over the target could succeed even where the file itself may not be written, so that
  // right is checked first.
  if (exists && (!S_ISREG(existing.st_mode) || !userMayWrite(target, existing))) return false;
  Replacement replacement;
  if (!beginReplacement(target, exists ? &existing : nullptr, replacement)) return false;
  if (!writeAll(replacement.fd.get(), bytes.data(), bytes.size())) {
    abandonReplacement(replacement);
    return false;
  }
  return commitReplacement(replacement);
}

namespace {

bool makeParent(const FsPath& root, const FsPath& relative) {
  const FsPath parent = relative.parent();
  return parent.empty() || makeFolders(root / parent);
}

}  // namespace

PictureSaveOutcome savePictureSet(PictureSet& set) {
  PictureSaveOutcome outcome;
  auto fail = [&](const FsPath& path) {
    if (outcome.ok) outcome = {false, path};
  };
  const FsPath& root = set.componentFolder;
  auto stillThere = [&](const FsPath& original) {
    return std::any_of(set.items.begin(), set.items.end(), [&](const PictureItem& i) { return i.original == original; });
  };
  // 1. What was deleted.
  std::vector<FsPath> notDeleted;
  // Deleting comes first because it frees names: with a.png deleted and b.png renamed to a.png,
  // the old a.png must go before b.png moves in.
  for (const FsPath& original : set.loaded) {
    const FsPath file = root / original;
    if (!stillThere(original) && entryExists(file) && !removeFile(file)) {
      fail(original);
      notDeleted.push_back(original);
    }
  }
  // 2. What moved: first out of the way, then into place.
  std::vector<std::pair<std::size_t, FsPath>> moving;
  for (std::size_t i = 0; i < set.items.size(); ++i) {
    PictureItem& item = set.items[i];
    if (item.original.empty() || item.original == item.path) continue;
    // In a swap, items 0 and 1 become .renaming-0 and .renaming-1 before either takes its new
    // name, so neither overwrites the other. The index keeps these names apart.
    const FsPath aside = item.original.parent() / FsPath(".renaming-" + std::to_string(i));
    if (renameEntry(root / item.original, root / aside)) moving.push_back({i, aside});
    else fail(item.original);
  }
  for (const auto& [i, aside] : moving) {
    PictureItem& item = set.items[i];
    if (makeParent(root, item.path) && renameEntry(root / aside, root / item.path)) {
      item.original = item.path;
    } else {
      // Back where it was, so that nothing is lost.
      renameEntry(root / aside, root / item.original);
      fail(item.path);
    }
  }
  // Files that could not be deleted stay listed though no item has them, which keeps the deletion
  // pending.
  set.loaded = notDeleted;
  for (const PictureItem& item : set.items)
    if (!item.original.empty()) set.loaded.push_back(item.original);
  // 3. New content, for replaced and added pictures.
  for (PictureItem& item : set.items) {
    // An item whose rename failed is passed over and keeps its content, since its file is not yet
    // at path.
    if (!item.content || (!item.original.empty() && item.original != item.path)) continue;
    if (!makeParent(root, item.path) || !replaceFileAtomically(root / item.path, *item.content)) {
      fail(item.path);
      continue;
    }
    // Only an added picture is missing from loaded, and an empty original is what marks it, so
    // this comes before original is set.
    if (item.original.empty()) set.loaded.push_back(item.path);
    item.original = item.path;
    item.fileSize = item.content->size();
    item.content.reset();
  }
  return outcome;
}

}  // namespace quillora
