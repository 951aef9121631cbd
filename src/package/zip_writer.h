#pragma once
#include "project/text.h"

namespace quillora {

// Result codes shared by the ZIP operations.
constexpr int zipSuccess = 1;
constexpr int zipFailure = 0;
constexpr int zipBadArgument = -1;

// Writes a new archive of a folder's tree or of one file; returns a result code.
int compressPath(const Text& source, const Text& archive);

}  // namespace quillora
