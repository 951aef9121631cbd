#pragma once
// Whole-file access, on system-code-page paths or on paths already converted.
// Reads never fail (an unreadable file reads as empty); a write either replaces
// the file whole or changes nothing. Anything but a regular file is unreadable,
// and so is a whole file beyond its limit.
#include <cstddef>

#include "project/paths.h"
#include "project/text.h"

namespace quillora {

constexpr std::size_t kXmlReadLimit = std::size_t{64} << 20;
constexpr std::size_t kPictureReadLimit = std::size_t{256} << 20;

ByteBlock readFileStart(const Text& path, int n);
bool fileHasUtf8Bom(const Text& path);
ByteBlock readWholeFile(const Text& path);  // an XML file: at most kXmlReadLimit
ByteBlock readWholeFile(const Text& path, std::size_t limit);
bool writeWholeFile(const Text& path, const ByteBlock& bytes);

ByteBlock readWholeFile(const FsPath& path, std::size_t limit = kXmlReadLimit);
bool writeWholeFile(const FsPath& path, const ByteBlock& bytes);

}  // namespace quillora

namespace quillora {

// Lets a test make a save fail at one of its stages ("write", "sync", "rename")
// after the temporary file exists; the hook returns true to fail there.
using WriteFaultHook = bool (*)(const char* stage);
void setWriteFaultHookForTests(WriteFaultHook hook);

}  // namespace quillora
