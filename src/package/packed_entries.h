#pragma once
// What of a project's root stays out of its package, to be named before packing.
#include <vector>

#include "project/paths.h"

namespace quillora {

// The names at the project's root that packing leaves out (links and special
// files), sorted; version-control folders are left out unnamed.
std::vector<Text> leftOutOfPackage(const Text& projectFolder);

}  // namespace quillora
