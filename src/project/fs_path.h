#pragma once
// A path as the file system takes it: bytes, UTF-8 on this platform. It is its
// own type so that a text (code-page bytes) never passes for one unconverted;
// project/paths converts between the two.
#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

namespace quillora {

// A string literal of ASCII characters, the same bytes in every encoding; any
// other byte fails to compile.
struct FsLiteral {
  consteval FsLiteral(const char* literal) : text(literal) {
    for (const char* c = literal; *c; ++c)
      if (static_cast<unsigned char>(*c) > 0x7F) throw "a path literal is ASCII";
  }
  const char* text;
};

class FsPath {
 public:
  FsPath() = default;
  FsPath(FsLiteral literal) : bytes_(literal.text) {}
  // Only a std::string, said outright: a text converts through toFsPath.
  template <std::same_as<std::string> Bytes>
  explicit FsPath(Bytes bytes) : bytes_(std::move(bytes)) {}

  const std::string& bytes() const { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }
  bool empty() const { return bytes_.empty(); }

  // The child `name` of this folder, without doubling a separator already there.
  FsPath operator/(const FsPath& name) const;
  FsPath operator/(FsLiteral name) const { return *this / FsPath(name); }
  // The same bytes with `suffix` after them ("XXXXXX", "-old", a number).
  FsPath operator+(const FsPath& suffix) const { return FsPath(bytes_ + suffix.bytes_); }
  FsPath operator+(FsLiteral suffix) const { return FsPath(bytes_ + suffix.text); }

  // Split at the last "/": what comes after it (the whole path without one),
  // and what comes before it ("/" for a child of the root, empty without one).
  FsPath name() const;
  FsPath parent() const;
  // The folder to open for what the path names: its parent, "." for a bare name.
  FsPath parentFolder() const;
  // A–Z lowered, every other byte kept: how listed names are matched without letter case.
  FsPath asciiLower() const;

  friend bool operator==(const FsPath&, const FsPath&) = default;
  friend std::strong_ordering operator<=>(const FsPath&, const FsPath&) = default;
  friend bool operator==(const FsPath& path, FsLiteral literal) { return path.bytes_ == literal.text; }

 private:
  std::string bytes_;
};

std::ostream& operator<<(std::ostream& out, const FsPath& path);

}  // namespace quillora

template <>
struct std::hash<quillora::FsPath> {
  std::size_t operator()(const quillora::FsPath& path) const noexcept { return std::hash<std::string>()(path.bytes()); }
};
