#pragma once
// A component's pictures as the picture page holds them between saves: each
// file as it was loaded and what has become of it (replaced, added, renamed;
// deleted ones are gone from the list). Saving makes the folder match.
#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/component_pictures.h"

namespace quillora {

struct PictureItem {
  FsPath original;  // relative path on disk at the last load or save; empty: added since
  FsPath path;      // relative path it has now
  std::uint64_t fileSize = 0;
  std::shared_ptr<const ByteBlock> content;  // the bytes a save writes; null: the file on disk
  bool operator==(const PictureItem&) const = default;
};

struct PictureSet {
  FsPath componentFolder;
  std::vector<FsPath> loaded;  // what is on disk, as of the last load or save
  std::vector<PictureItem> items;
};

PictureSet loadPictureSet(const FsPath& componentFolder);
// Where the item's current bytes are read from when it has no new content.
FsPath pictureSourcePath(const PictureSet& set, const PictureItem& item);
// Whether saving would change anything on disk.
bool hasPictureEdits(const PictureSet& set);
bool hasPicturePath(const PictureSet& set, const FsPath& relativePath, int except = -1);

struct PictureSaveOutcome {
  bool ok = true;
  FsPath failed;  // relative path of the first change that could not be made
};

// Deletes what is gone, renames what moved (through a temporary name, so two
// pictures may swap names), then writes new content, each file replaced
// atomically. What was done is recorded in the set even when a later step fails.
PictureSaveOutcome savePictureSet(PictureSet& set);

// Where the bytes a picture has now are, to be read later and elsewhere: its
// new content when it has some, else its file.
struct PictureSource {
  FsPath file;
  std::shared_ptr<const ByteBlock> content;
};
PictureSource currentPictureSource(const PictureSet& set, const PictureItem& item);

// A new file beside the target renamed over it; the earlier file stays whole on failure.
bool replaceFileAtomically(const FsPath& target, const ByteBlock& bytes);

}  // namespace quillora
