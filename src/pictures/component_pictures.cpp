/*
 * Finds the picture files below a component's folder and translates between resource folders, the
 * short labels they are shown under, and drawable names. Matching ignores ASCII letter case, while
 * labels and names keep the spelling found on disk.
 */
#include "pictures/component_pictures.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "preview/picture_format.h"
#include "project/file_system.h"

namespace quillora {
namespace {

constexpr std::string_view kNight = "nightmode/";
constexpr std::string_view kDrawable = "res/drawable";

// Something before the extension: ".png" alone is a hidden file's name.
bool isPictureName(const FsPath& name) {
  const std::string& bytes = name.bytes();
  const std::size_t dot = bytes.rfind('.');
  return dot != std::string::npos && dot > 0 &&
         pictureFileFormatOfExtension(std::string_view(bytes).substr(dot)) != PictureFileFormat::Unknown;
}

// Collects paths relative to root, depth first. A file whose size cannot be read is still listed,
// with size 0.
void walk(const FsPath& root, const FsPath& relative, int depth, std::vector<ComponentPicture>& out) {
  if (depth > 32) return;  // deeper than any theme's layout
  const FsPath folder = relative.empty() ? root : root / relative;
  for (const ListedEntry& entry : listFolder(folder)) {
    const FsPath path = relative / entry.name;
    if (entry.kind == EntryKind::Folder) {
      walk(root, path, depth + 1, out);
    } else if (entry.kind == EntryKind::File && isPictureName(entry.name)) {
      struct stat info {};
      const bool known = ::lstat((root / path).c_str(), &info) == 0;
      out.push_back({path, known ? static_cast<std::uint64_t>(info.st_size) : 0});
    }
  }
}

}  // namespace

std::vector<ComponentPicture> listComponentPictures(const FsPath& componentFolder) {
  std::vector<ComponentPicture> pictures;
  walk(componentFolder, FsPath(), 0, pictures);
  std::sort(pictures.begin(), pictures.end(),
            [](const ComponentPicture& a, const ComponentPicture& b) { return a.relativePath < b.relativePath; });
  return pictures;
}

Text pictureFolderLabel(const FsPath& relativeFolder) {
  if (relativeFolder.empty()) return "/";
  std::string_view rest = relativeFolder.bytes();
  // The lowered copy is used only for comparing. Both views are shortened together, so offsets
  // found in one hold in the other.
  const FsPath lower = relativeFolder.asciiLower();
  std::string_view lowerRest = lower.bytes();
  Text prefix;
  if (lowerRest.starts_with(kNight)) {
    prefix = "nightmode/";
    rest.remove_prefix(kNight.size());
    lowerRest.remove_prefix(kNight.size());
  }
  // The search starts behind "res/", so a further slash means a folder nested inside the drawable
  // folder. That one, like "res/drawablexyz", falls through to its full path, night prefix
  // included.
  if (lowerRest.starts_with(kDrawable) && rest.find('/', 4) == std::string_view::npos) {
    if (rest.size() == kDrawable.size()) return prefix + "drawable";
    if (rest[kDrawable.size()] == '-')
      return prefix + fromFsName(FsPath(std::string(rest.substr(kDrawable.size() + 1))));
  }
  return fromFsName(relativeFolder);
}

FsPath drawableFolderFor(const Text& label) {
  std::string_view rest = label;
  FsPath prefix;
  // Compared exactly, as pictureFolderLabel writes this prefix in lower case for the folders it
  // shortens.
  if (rest.starts_with(kNight)) {
    prefix = FsPath(std::string(kNight));
    rest.remove_prefix(kNight.size());
  }
  if (rest == "drawable") return prefix + FsPath(std::string(kDrawable));
  return prefix + FsPath(std::string(kDrawable)) + "-" + toFsPath(Text(rest));
}

Text drawableNameOf(const FsPath& fileName) {
  std::string name = fileName.bytes();
  const std::size_t dot = name.rfind('.');
  // A dot in first place is part of the name, so ".png" stays whole. "bg.9.png" loses ".png" here
  // and ".9" below, giving "bg".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (FsPath(name).asciiLower().bytes().ends_with(".9")) name.resize(name.size() - 2);
  return fromFsName(FsPath(std::move(name)));
}

}  // namespace quillora
