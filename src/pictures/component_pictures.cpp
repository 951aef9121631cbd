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

FsPath asciiLower(FsPath name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// Something before the extension: ".png" alone is a hidden file's name.
bool isPictureName(const FsPath& name) {
  const std::size_t dot = name.rfind('.');
  return dot != FsPath::npos && dot > 0 &&
         pictureFileFormatOfExtension(std::string_view(name).substr(dot)) != PictureFileFormat::Unknown;
}

void walk(const FsPath& root, const FsPath& relative, int depth, std::vector<ComponentPicture>& out) {
  if (depth > 32) return;  // deeper than any theme's layout
  const FsPath folder = relative.empty() ? root : joinFsPath(root, relative);
  for (const ListedEntry& entry : listFolder(folder)) {
    const FsPath path = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (entry.kind == EntryKind::Folder) {
      walk(root, path, depth + 1, out);
    } else if (entry.kind == EntryKind::File && isPictureName(entry.name)) {
      struct stat info {};
      const bool known = ::lstat(joinFsPath(root, path).c_str(), &info) == 0;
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
  std::string_view rest = relativeFolder;
  const FsPath lower = asciiLower(relativeFolder);
  std::string_view lowerRest = lower;
  Text prefix;
  if (lowerRest.starts_with(kNight)) {
    prefix = "nightmode/";
    rest.remove_prefix(kNight.size());
    lowerRest.remove_prefix(kNight.size());
  }
  if (lowerRest.starts_with(kDrawable) && rest.find('/', 4) == std::string_view::npos) {
    if (rest.size() == kDrawable.size()) return prefix + "drawable";
    if (rest[kDrawable.size()] == '-') return prefix + fromFsName(FsPath(rest.substr(kDrawable.size() + 1)));
  }
  return fromFsName(relativeFolder);
}

FsPath parentOf(const FsPath& relativePath) {
  const std::size_t slash = relativePath.rfind('/');
  return slash == FsPath::npos ? FsPath() : relativePath.substr(0, slash);
}

FsPath nameOf(const FsPath& relativePath) {
  const std::size_t slash = relativePath.rfind('/');
  return slash == FsPath::npos ? relativePath : relativePath.substr(slash + 1);
}

FsPath drawableFolderFor(const Text& label) {
  std::string_view rest = label;
  FsPath prefix;
  if (rest.starts_with(kNight)) {
    prefix = FsPath(kNight);
    rest.remove_prefix(kNight.size());
  }
  if (rest == "drawable") return prefix + FsPath(kDrawable);
  return prefix + FsPath(kDrawable) + "-" + toFsPath(Text(rest));
}

Text drawableNameOf(const FsPath& fileName) {
  FsPath name = fileName;
  const std::size_t dot = name.rfind('.');
  if (dot != FsPath::npos && dot > 0) name.resize(dot);
  if (asciiLower(name).ends_with(".9")) name.resize(name.size() - 2);
  return fromFsName(name);
}

}  // namespace quillora
