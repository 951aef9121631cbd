#pragma once
// Telling a ZIP archive by its first bytes, for the places that decide what a
// root file is without reading it as an archive.
#include "project/paths.h"

namespace quillora {

// The file begins with a local header's signature. The file is opened without
// following a link and without waiting on a pipe or device.
bool startsWithLocalHeader(const FsPath& file);

// The same, or the end record of an archive without entries.
bool startsAsZipArchive(const FsPath& file);

}  // namespace quillora
