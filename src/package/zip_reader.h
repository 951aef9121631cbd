#pragma once
#include "project/text.h"

namespace quillora {

// Extracts every entry below the target folder; returns a result code.
int extractArchive(const Text& archive, const Text& targetFolder);

}  // namespace quillora
