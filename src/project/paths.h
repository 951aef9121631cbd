#pragma once
// The one place where a text becomes a file-system path and a listed name
// becomes a text. Names on disk are UTF-8; texts are GB18030.
#include "project/fs_path.h"
#include "project/text.h"

namespace quillora {

// GB18030 to UTF-8. Bytes that do not form GB18030 characters are passed on
// unchanged, so a name kept as listed reaches its entry again.
FsPath toFsPath(const Text& path);
// UTF-8 to GB18030; a name that is not valid UTF-8 is kept as listed.
Text fromFsName(const FsPath& name);

// "a" + "/" + "b", without doubling a separator already there.
Text joinPath(const Text& folder, const Text& name);

}  // namespace quillora
