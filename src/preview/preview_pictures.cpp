/*
 * Builds the preview's picture list from what a project's folders hold on disk. Two entries are
 * pushed whatever is found, with a default path standing in for a missing file or folder; matching
 * files of the preview folder follow, sorted. Names are matched in lower case, but the paths keep
 * the spelling the listing gave, which a case-sensitive file system needs.
 */
#include "preview/preview_pictures.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "project/encoding.h"
#include "project/file_system.h"
#include "project/project_files.h"

namespace quillora {
namespace {

// The exact lower-case spelling wins over other spellings, else the first one listed stays:
// `Preview` followed by `preview` gives `preview`.
std::optional<FsPath> listedFolder(const FsPath& parent, const FsPath& lowerName) {
  std::optional<FsPath> found;
  for (const ListedEntry& entry : listFolder(parent))
    if (entry.kind == EntryKind::Folder && entry.name.asciiLower() == lowerName)
      if (!found || entry.name == lowerName) found = entry.name;
  return found;
}

int extensionRank(const FsPath& lowerName) {
  if (lowerName.bytes().ends_with(".jpg")) return 0;
  if (lowerName.bytes().ends_with(".png")) return 1;
  return 2;
}

}  // namespace

std::vector<PreviewPicture> listPreviewPictures(const Text& projectFolder) {
  const FsPath project = toFsPath(projectFolder);
  std::vector<PreviewPicture> pictures{{"壁纸"_text, toFsPath(wallpaperPath(projectFolder))}};

  const std::optional<FsPath> wallpaper = listedFolder(project, FsPath("wallpaper"));
  const FsPath wallpaperFolder = project / wallpaper.value_or(FsPath("wallpaper"));
  std::optional<FsPath> lock;
  if (wallpaper)
    for (const ListedEntry& entry : listFolder(wallpaperFolder)) {
      const FsPath lower = entry.name.asciiLower();
      if (entry.kind != EntryKind::File || !lower.bytes().starts_with("default_lock_wallpaper.")) continue;
      // Rank decides before name, so the listing order does not matter:
      // `default_lock_wallpaper.PNG` (1) gives way to `default_lock_wallpaper.jpg` (0).
      if (!lock || std::pair(extensionRank(lower), entry.name) < std::pair(extensionRank(lock->asciiLower()), *lock))
        lock = entry.name;
    }
  pictures.push_back({"锁屏壁纸"_text, wallpaperFolder / lock.value_or(FsPath("default_lock_wallpaper.jpg"))});

  if (const std::optional<FsPath> preview = listedFolder(project, FsPath("preview"))) {
    std::vector<FsPath> names;
    for (const ListedEntry& entry : listFolder(project / *preview)) {
      const FsPath lower = entry.name.asciiLower();
      if (entry.kind == EntryKind::File && lower.bytes().starts_with("preview_") && extensionRank(lower) < 2)
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end(),
              [](const FsPath& a, const FsPath& b) {
                // The name as spelled breaks ties between names that differ only in case, keeping
                // the order fixed.
                return std::pair(a.asciiLower(), a) < std::pair(b.asciiLower(), b);
              });
    for (const FsPath& name : names)
      pictures.push_back({"preview/" + fromFsName(name), project / *preview / name});
  }
  return pictures;
}

}  // namespace quillora
