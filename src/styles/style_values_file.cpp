#include "styles/style_values_file.h"

#include "project/encoding.h"
#include "project/file_system.h"
#include "project/files.h"

namespace quillora {
namespace {

// The file functions take system-code-page paths; this is the text that leads
// back to the listed bytes.
Text filePathText(const FsPath& file) { return fromFsName(file); }

}  // namespace

bool styleValuesFileExists(const FsPath& file) { return entryExists(file); }

std::vector<StyleEntry> readStyleValuesFile(const FsPath& file) {
  Text path = filePathText(file);
  ByteBlock bytes = readWholeFile(path);
  return parseStyleValues(fileHasUtf8Bom(path) ? decodeUtf8Bytes(bytes) : bytesAsText(bytes));
}

bool writeStyleValuesFile(const FsPath& file, const std::vector<StyleEntry>& entries) {
  return writeWholeFile(filePathText(file), utf8FileBytes(formatStyleValues(entries)));
}

}  // namespace quillora
