#pragma once
// Starting another program (the editor) that outlives this one.
#include <vector>

#include "project/paths.h"

namespace quillora {

// Runs the program with the arguments and returns without waiting for it.
void startDetached(const FsPath& program, const std::vector<FsPath>& arguments);

}  // namespace quillora
