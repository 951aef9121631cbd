#pragma once
// Putting an unpacked project in its place in the themes folder: one install
// at a time, each step relative to folders held open, never through a link.
#include <optional>

#include "project/file_descriptor.h"
#include "project/paths.h"

namespace quillora {

// The themes folder, opened (made one level first where missing); invalid
// when it cannot be.
UniqueFd openThemesFolder(const FsPath& themes);

// Holds the themes folder's lock for as long as it lives: installs, and the
// clean-up of leftovers, take turns. The lock is on the folder itself, so
// nothing is left behind.
class ThemesLock {
 public:
  explicit ThemesLock(int themesFolder);
  ~ThemesLock();
  ThemesLock(const ThemesLock&) = delete;
  ThemesLock& operator=(const ThemesLock&) = delete;

 private:
  int folder_;
};

// A fresh hidden folder in the themes folder, locked while it is held.
struct StagingFolder {
  FsPath name;
  UniqueFd held;
};
// Made under the themes lock; nothing when no folder can be made.
std::optional<StagingFolder> makeStagingFolder(int themes, const FsPath& prefix);

// What stands at the project's name, its links not followed.
enum class ProjectPlace {
  Free,
  Project,  // a folder with a description.xml
  Folder,   // a folder without one: reused, what it holds kept
  Other,    // a file, a link, a folder with a description.xml that is no file
};
ProjectPlace projectPlace(int themes, const FsPath& name);

// Moves the staging folder to the project's name, under the themes lock: into
// a free place; in exchange for what stands there (removed afterwards); or,
// into a reused folder, entry by entry, files replacing files and folders
// merging, a folder found there never replaced. False when the project is not
// in place; the staging folder is then as it was, or gone into the project.
bool installProject(int themes, const StagingFolder& staging, const FsPath& name, ProjectPlace place);

}  // namespace quillora
