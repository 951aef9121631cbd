#pragma once
// A component's theme_values.xml on disk: where it is, reading it, writing it.
#include <vector>

#include "project/paths.h"
#include "project/project_files.h"
#include "styles/style_values.h"

namespace quillora {

bool styleValuesFileExists(const FsPath& file);
// UTF-8 when the file starts with the byte-order mark, else system-code-page
// text up to the first zero byte; an unreadable file gives no entries.
std::vector<StyleEntry> readStyleValuesFile(const FsPath& file);
// The program's own form, UTF-8 behind the byte-order mark; true when written.
bool writeStyleValuesFile(const FsPath& file, const std::vector<StyleEntry>& entries);

}  // namespace quillora
