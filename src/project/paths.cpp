#include "project/paths.h"

#include "project/encoding.h"

namespace quillora {

namespace detail {
std::string convertKeepingUnreadable(std::string_view text, bool toUtf8);
}

FsPath toFsPath(const Text& path) {
  for (char c : path)
    if (static_cast<unsigned char>(c) & 0x80) return unescapeNonUtf8Bytes(detail::convertKeepingUnreadable(path, true));
  return path;
}

Text fromFsName(const FsPath& name) {
  if (isValidUtf8(name)) {
    Text text = textFromUtf8(name);
    if (toFsPath(text) == name) return text;
  }
  Text text = textFromUtf8(escapeNonUtf8Bytes(name));
  if (toFsPath(text) == name) return text;
  // A character the code page lacks: every byte of the name travels escaped.
  return textFromUtf8(escapeNonUtf8Bytes(name, true));
}

Text joinPath(const Text& folder, const Text& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

FsPath joinFsPath(const FsPath& folder, const FsPath& name) { return joinPath(folder, name); }

}  // namespace quillora
