#pragma once
// The names of the files and folders this program makes for a moment while it
// works: they are its own, never the author's, so a project's listing and its
// package leave them out wherever a killed run left them.
#include <cstddef>

#include "project/paths.h"

namespace quillora {

// The unique end that mkstemp and mkdtemp give a name.
constexpr std::size_t kWorkUniqueLength = 6;

// ".NAME.new-XXXXXX": a file being written to replace NAME.
constexpr const char* kReplacementMark = ".new-";
// ".NAME.packing-XXXXXX": the folder where a package named NAME is built.
constexpr const char* kPackingMark = ".packing-";
// ".expanding-XXXXXX": the folder a component archive is expanded into.
constexpr const char* kExpandingPrefix = ".expanding-";

// "." + name + mark, the start of such a name; a long name is cut so that the
// whole stays within what a folder can hold.
FsPath workNamePrefix(const FsPath& name, const char* mark);

// Whether a name listed in a folder is one of the above.
bool isOwnWorkName(const FsPath& listedName);

}  // namespace quillora
