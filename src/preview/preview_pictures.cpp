#include "preview/preview_pictures.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "project/encoding.h"
#include "project/file_system.h"
#include "project/project_files.h"

namespace quillora {
namespace {

FsPath asciiLower(FsPath name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

std::optional<FsPath> listedFolder(const FsPath& parent, std::string_view lowerName) {
  std::optional<FsPath> found;
  for (const ListedEntry& entry : listFolder(parent))
    if (entry.kind == EntryKind::Folder && asciiLower(entry.name) == lowerName)
      if (!found || entry.name == lowerName) found = entry.name;
  return found;
}

int extensionRank(const FsPath& lowerName) {
  if (lowerName.ends_with(".jpg")) return 0;
  if (lowerName.ends_with(".png")) return 1;
  return 2;
}

}  // namespace

std::vector<PreviewPicture> listPreviewPictures(const Text& projectFolder) {
  const FsPath project = toFsPath(projectFolder);
  std::vector<PreviewPicture> pictures{{"壁纸"_text, toFsPath(wallpaperPath(projectFolder))}};

  const std::optional<FsPath> wallpaper = listedFolder(project, "wallpaper");
  const FsPath wallpaperFolder = joinFsPath(project, wallpaper.value_or("wallpaper"));
  std::optional<FsPath> lock;
  if (wallpaper)
    for (const ListedEntry& entry : listFolder(wallpaperFolder)) {
      const FsPath lower = asciiLower(entry.name);
      if (entry.kind != EntryKind::File || !lower.starts_with("default_lock_wallpaper.")) continue;
      if (!lock || std::pair(extensionRank(lower), entry.name) < std::pair(extensionRank(asciiLower(*lock)), *lock))
        lock = entry.name;
    }
  pictures.push_back({"锁屏壁纸"_text, joinFsPath(wallpaperFolder, lock.value_or("default_lock_wallpaper.jpg"))});

  if (const std::optional<FsPath> preview = listedFolder(project, "preview")) {
    std::vector<FsPath> names;
    for (const ListedEntry& entry : listFolder(joinFsPath(project, *preview))) {
      const FsPath lower = asciiLower(entry.name);
      if (entry.kind == EntryKind::File && lower.starts_with("preview_") && extensionRank(lower) < 2)
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end(),
              [](const FsPath& a, const FsPath& b) { return std::pair(asciiLower(a), a) < std::pair(asciiLower(b), b); });
    for (const FsPath& name : names)
      pictures.push_back({"preview/" + fromFsName(name), joinFsPath(joinFsPath(project, *preview), name)});
  }
  return pictures;
}

}  // namespace quillora
