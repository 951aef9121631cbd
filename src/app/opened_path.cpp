/*
 * Looks at what the file system holds at a path to decide how it is opened, and gives relative
 * paths a plain absolute form.
 */
#include "app/opened_path.h"

#include <filesystem>

#include "project/paths.h"

namespace quillora {

OpenedPath classifyOpenedPath(const Text& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(toFsPath(path).bytes(), error);
  if (fs::is_directory(status)) return {OpenedKind::Project, joinPath(path, "description.xml")};
  if (!fs::exists(status)) return {OpenedKind::Missing, path};
  const int slash = textFindLast(path, "/");
  const Text name = textRight(path, textLength(path) - slash);
  if (fs::is_regular_file(status)) {
    if (name == "description.xml") return {OpenedKind::Project, path};
    const Text lower = textLower(name);
    // A bare ".mtz" is 4 characters long, fails the > 4 test and ends as Unsupported; "A.MTZ"
    // passes, since the name is lowered first.
    if (textLength(lower) > 4 && textRight(lower, 4) == ".mtz") return {OpenedKind::Package, path};
  }
  return {OpenedKind::Unsupported, path};
}

Text absolutePath(const Text& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Purely textual: from /home/u, "x/../themes/" becomes "/home/u/themes/" and the loop below
  // takes the last slash, while "/" stays whole.
  std::string normal = fs::absolute(fs::path(toFsPath(path).bytes()), error).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return fromFsName(FsPath(std::move(normal)));
}

}  // namespace quillora
