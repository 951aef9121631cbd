/*
 * Converts between texts and file-system names, escaping what does not convert so that a listed
 * name can lead back to its entry.
 */
#include "project/paths.h"

#include "project/encoding.h"

namespace quillora {

namespace detail {
std::string convertKeepingUnreadable(std::string_view text, bool toUtf8);
}

namespace {

std::string utf8Bytes(const Text& path) {
  // A path of ASCII bytes alone is the same in both encodings and skips the conversion.
  for (char c : path)
    if (static_cast<unsigned char>(c) & 0x80) return unescapeNonUtf8Bytes(detail::convertKeepingUnreadable(path, true));
  return path;
}

}  // namespace

FsPath toFsPath(const Text& path) { return FsPath(utf8Bytes(path)); }

Text fromFsName(const FsPath& path) {
  const std::string& name = path.bytes();
  if (isValidUtf8(name)) {
    Text text = textFromUtf8(name);
    // The text is used only if converting it back gives exactly the listed bytes; otherwise
    // escaped forms are tried.
    if (utf8Bytes(text) == name) return text;
  }
  Text text = textFromUtf8(escapeNonUtf8Bytes(name));
  if (utf8Bytes(text) == name) return text;
  // A character the code page lacks: every byte of the name travels escaped.
  return textFromUtf8(escapeNonUtf8Bytes(name, true));
}

Text joinPath(const Text& folder, const Text& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace quillora
