/*
 * Judges archive entry names and turns them into file-system names. The check splits at both
 * separators byte by byte, while entryPath() steps over two-byte characters and tests each
 * component once more after its conversion.
 */
#include "zip/zip_names.h"

#include "project/text.h"

namespace quillora::zip {

bool isUnsafeEntryName(const Text& name) {
  if (name.find('\0') != Text::npos) return true;
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
  if (name.size() >= 2 && name[1] == ':') return true;
  // Byte by byte on purpose: a two-byte character ending in "\" before ".." is
  // refused too, which is stricter than needed and never unsafe.
  std::size_t start = 0;
  // Runs one past the end so that the last component is checked too: in "a/.." it ends at i = 4
  // with start at 2.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return true;
      start = i + 1;
    }
  }
  return false;
}

std::optional<EntryPath> entryPath(const Text& name, bool utf8) {
  EntryPath path;
  std::vector<FsPath>& components = path.components;
  auto take = [&](const Text& part) {
    if (part.empty() || part == ".") return true;
    // A UTF-8 name is file-system bytes already.
    FsPath onDisk = utf8 ? FsPath(part) : toFsPath(part);
    const std::string& bytes = onDisk.bytes();
    // Tested on the converted bytes, as these are what name the file.
    if (bytes.empty() || bytes == "." || bytes == ".." || bytes.find('/') != std::string::npos ||
        bytes.find('\0') != std::string::npos)
      return false;
    components.push_back(std::move(onDisk));
    return true;
  };
  Text part;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c == '\\') {
      if (!take(part)) return std::nullopt;
      part.clear();
    } else if (!utf8 && c & 0x80 && i + 1 < name.size() && name[i + 1] != '/') {
      // Taking both bytes at once keeps a "\" in second place from separating; a high byte right
      // before "/" stands alone, so that "/" still separates.
      part += name[i];
      part += name[++i];
    } else {
      part += name[i];
    }
  }
  if (!take(part)) return std::nullopt;
  path.endsInName = !part.empty() && part != ".";
  return path;
}

// A "/" after the last dot means the dot is a folder's: "a.b/c" has no suffix.
Text nameSuffix(const Text& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == Text::npos || name.find('/', dot) != Text::npos) return Text();
  return textLower(name.substr(dot));
}

}  // namespace quillora::zip
