#pragma once
// A path as the program takes it: a text of the system code page, or the
// file system's own bytes; and such bytes back as a path for the checks.
#include <filesystem>

#include "project/encoding.h"
#include "project/paths.h"

namespace quillora::test {

inline Text text(const std::filesystem::path& path) { return textFromUtf8(path.string()); }
inline FsPath fsPath(const std::filesystem::path& path) { return FsPath(path.string()); }
inline std::filesystem::path diskPath(const FsPath& path) { return path.bytes(); }

}  // namespace quillora::test
