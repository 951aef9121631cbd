#pragma once
// What of a project's root goes into its package: description.xml, the
// resource folders and the style components; everything else stays out.
#include <vector>

#include "project/paths.h"

namespace quillora {

enum class PackedFolderKind { Resource, Component, None };

// How a real folder at the project's root is packed, by its name as listed.
PackedFolderKind packedFolderKind(const Text& listedName);

// The names at the project's root that packing leaves out, sorted:
// files other than description.xml, links, and folders that are neither
// resources nor components. Version-control folders are left out unnamed.
std::vector<Text> leftOutOfPackage(const Text& projectFolder);

}  // namespace quillora
