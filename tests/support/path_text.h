#pragma once
// A path as the program takes it: a text of the system code page.
#include <filesystem>

#include "project/encoding.h"

namespace quillora::test {

inline Text text(const std::filesystem::path& path) { return textFromUtf8(path.string()); }

}  // namespace quillora::test
