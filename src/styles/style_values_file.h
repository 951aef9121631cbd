#pragma once
// A component's theme_values.xml on disk: where it is, reading it, writing it.
#include <vector>

#include "project/paths.h"
#include "project/project_files.h"
#include "styles/style_values.h"

namespace quillora {

bool styleValuesFileExists(const FsPath& file);

// UTF-8 behind a byte-order mark or without one when it is valid UTF-8, UTF-16
// or UTF-32 behind their marks, else system-code-page text up to the first zero
// byte. The document notes whatever was not read whole.
StyleValuesDocument readStyleValuesDocument(const FsPath& file);
// UTF-8 behind the byte-order mark; true when written.
bool writeStyleValuesDocument(const FsPath& file, const StyleValuesDocument& document);

// Just the entries, and a file of just entries.
std::vector<StyleEntry> readStyleValuesFile(const FsPath& file);
bool writeStyleValuesFile(const FsPath& file, const std::vector<StyleEntry>& entries);

}  // namespace quillora
