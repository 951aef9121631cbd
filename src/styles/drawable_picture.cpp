/*
 * Resolves a drawable value to a file by listing folders and matching names, so the path returned
 * is spelled as on disk. The value's form is checked before any folder is read; then the
 * component's res folder is found, its drawable folders are ranked, and the first of them holding
 * the name with a known extension wins. Folder rank therefore outweighs extension: x.webp in
 * drawable-xxhdpi is taken before x.png in drawable-hdpi.
 */
#include "styles/drawable_picture.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

#include "project/file_system.h"

namespace quillora {
namespace {

constexpr std::string_view kPrefix = "@drawable/";
// In the order they are preferred within one folder.
constexpr std::array<std::string_view, 6> kExtensions = {".png", ".9.png", ".jpg", ".jpeg", ".gif", ".webp"};

// "/" is not among these, so a name cannot lead into another folder.
bool isNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}

// The density a qualifier names in dots per inch; 0 for nodpi, anydpi and
// anything that is no density.
int densityOf(std::string_view qualifier) {
  static constexpr std::pair<std::string_view, int> kNamed[] = {
      {"ldpi", 120}, {"mdpi", 160}, {"tvdpi", 213}, {"hdpi", 240}, {"xhdpi", 320}, {"xxhdpi", 480}, {"xxxhdpi", 640}};
  for (const auto& [name, dpi] : kNamed)
    if (qualifier == name) return dpi;
  if (qualifier.size() > 3 && qualifier.ends_with("dpi")) {
    int dpi = 0;
    for (char c : qualifier.substr(0, qualifier.size() - 3)) {
      // The bound is tested before each digit is added, so dpi never exceeds 1000009 and cannot
      // overflow; a longer number gives 0. "420dpi" runs through 4, 42 and 420.
      if (c < '0' || c > '9' || dpi > 100000) return 0;
      dpi = dpi * 10 + (c - '0');
    }
    return dpi;
  }
  return 0;
}

bool isDensityQualifier(std::string_view qualifier) {
  return densityOf(qualifier) > 0 || qualifier == "nodpi" || qualifier == "anydpi";
}

struct DrawableFolder {
  FsPath name;  // as listed
  int density = 0;
  int otherQualifiers = 0;
};

// "drawable" or "drawable-<qualifiers>", in any letter case.
std::optional<DrawableFolder> asDrawableFolder(const FsPath& listed) {
  const FsPath lower = listed.asciiLower();
  std::string_view rest = lower.bytes();
  if (!rest.starts_with("drawable")) return std::nullopt;
  rest.remove_prefix(8);
  if (!rest.empty() && rest.front() != '-') return std::nullopt;
  DrawableFolder folder{listed};
  // Each turn starts at a "-", drops it and takes the text up to the next one.
  // "drawable-night-xxhdpi" gives one other qualifier and density 480; "drawable-" gives one empty
  // other qualifier.
  while (!rest.empty()) {
    rest.remove_prefix(1);
    const std::string_view qualifier = rest.substr(0, rest.find('-'));
    rest.remove_prefix(qualifier.size());
    // The highest density named counts. nodpi and anydpi leave it as it is and are not counted as
    // other qualifiers.
    if (isDensityQualifier(qualifier)) folder.density = std::max(folder.density, densityOf(qualifier));
    else ++folder.otherQualifiers;
  }
  return folder;
}

// The entry of a real sub-folder or file whose name matches without letter
// case, an exact match before the others.
std::optional<FsPath> findListed(const std::vector<ListedEntry>& entries, const FsPath& name, EntryKind kind) {
  std::optional<FsPath> found;
  const FsPath lower = name.asciiLower();
  for (const ListedEntry& entry : entries) {
    if (entry.kind != kind || entry.name.asciiLower() != lower) continue;
    if (entry.name == name) return entry.name;
    // Without an exact match the least name wins, so the result does not depend on the listing
    // order.
    if (!found || entry.name < *found) found = entry.name;
  }
  return found;
}

std::optional<FsPath> findPictureIn(const FsPath& folder, const FsPath& name) {
  // One listing serves all the extensions. Extension comes before letter case: for "icon",
  // "Icon.png" is found before "icon.jpg".
  const std::vector<ListedEntry> entries = listFolder(folder);
  for (std::string_view extension : kExtensions)
    if (auto file = findListed(entries, name + FsPath(std::string(extension)), EntryKind::File)) return folder / *file;
  return std::nullopt;
}

}  // namespace

bool mayNameDrawablePicture(const Text& value) {
  if (!std::string_view(value).starts_with(kPrefix)) return false;
  const std::string_view name = std::string_view(value).substr(kPrefix.size());
  return !name.empty() && std::all_of(name.begin(), name.end(), isNameChar);
}

std::optional<FsPath> findDrawablePicture(const FsPath& componentFolder, const Text& value) {
  // This also makes sure that the value is longer than the prefix cut off below.
  if (!mayNameDrawablePicture(value)) return std::nullopt;
  // Only ASCII name characters pass, the same bytes in either encoding.
  const FsPath name(value.substr(kPrefix.size()));

  const std::optional<FsPath> res = findListed(listFolder(componentFolder), FsPath("res"), EntryKind::Folder);
  if (!res) return std::nullopt;
  const FsPath resFolder = componentFolder / *res;

  std::vector<DrawableFolder> folders;
  for (const ListedEntry& entry : listFolder(resFolder))
    if (entry.kind == EntryKind::Folder)
      if (auto folder = asDrawableFolder(entry.name)) folders.push_back(*folder);
  std::sort(folders.begin(), folders.end(), [](const DrawableFolder& a, const DrawableFolder& b) {
    // Density is negated to sort the highest first: drawable-xhdpi (-320, 0), then
    // drawable-xhdpi-v21 (-320, 1), then drawable (0, 0).
    return std::tuple(-a.density, a.otherQualifiers, a.name) < std::tuple(-b.density, b.otherQualifiers, b.name);
  });
  for (const DrawableFolder& folder : folders)
    if (auto picture = findPictureIn(resFolder / folder.name, name)) return picture;
  return std::nullopt;
}

// The order of the folders outweighs density: a plain drawable picture in the first folder wins
// over a denser one in the second.
std::optional<FsPath> findDrawablePicture(const std::vector<FsPath>& folders, const Text& value) {
  for (const FsPath& folder : folders)
    if (auto picture = findDrawablePicture(folder, value)) return picture;
  return std::nullopt;
}

}  // namespace quillora
