#pragma once
// Entry names of archives that may come from anyone.
#include <optional>
#include <vector>

#include "project/paths.h"

namespace quillora::zip {

// Absolute ("/x", "\x"), drive-relative ("C:x"), or climbing with a ".."
// component, where both "/" and "\" separate components; a zero byte counts too.
bool isUnsafeEntryName(const Text& name);

struct EntryPath {
  std::vector<FsPath> components;  // empty and "." components dropped
  bool endsInName = false;         // false for "a/", "a/." and the empty name
};

// The file-system names that lead from the target folder to the entry. A name
// is code-page bytes unless the entry says it is UTF-8 (flag bit 11), and is
// then taken as it stands. In code-page bytes a "\" separates only where it is
// a character of its own, not the second byte of a two-byte character. Every
// other byte of a component is kept, spaces at either end too. Nothing when
// some component could not be one name on disk.
std::optional<EntryPath> entryPath(const Text& name, bool utf8 = false);

// The suffix of the name's last "/" component from its last dot on, in
// lower case (".png"); empty where that component has no dot.
Text nameSuffix(const Text& name);

}  // namespace quillora::zip
