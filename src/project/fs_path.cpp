/*
 * Joins and splits paths purely as bytes, without asking the file system or resolving "." and
 * "..".
 */
#include "project/fs_path.h"

#include <ostream>

namespace quillora {

FsPath FsPath::operator/(const FsPath& name) const {
  // Without this, an empty folder would turn "a" into "/a".
  if (bytes_.empty()) return name;
  if (bytes_.back() == '/') return FsPath(bytes_ + name.bytes_);
  return FsPath(bytes_ + "/" + name.bytes_);
}

FsPath FsPath::name() const {
  const std::size_t slash = bytes_.rfind('/');
  // A path ending in a slash has an empty name.
  return slash == std::string::npos ? *this : FsPath(bytes_.substr(slash + 1));
}

FsPath FsPath::parent() const {
  const std::size_t slash = bytes_.rfind('/');
  if (slash == std::string::npos) return FsPath();
  return slash == 0 ? FsPath("/") : FsPath(bytes_.substr(0, slash));
}

FsPath FsPath::parentFolder() const {
  if (bytes_.find('/') == std::string::npos) return FsPath(".");
  return parent();
}

FsPath FsPath::asciiLower() const {
  FsPath lower = *this;
  // Bytes of multi-byte UTF-8 characters are above 0x7F, so they are never touched.
  for (char& c : lower.bytes_)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::ostream& operator<<(std::ostream& out, const FsPath& path) { return out << path.bytes(); }

}  // namespace quillora
