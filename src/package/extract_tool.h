#pragma once
#include "project/paths.h"
#include "project/text.h"

namespace quillora {

// The extractor tool beside the program: programFolder + "/unzip".
Text extractorToolPath(const Text& programFolder);

enum class ToolEnd {
  Done,
  NoRoom,  // not run for want of room, or its output left too little
  Failed,  // missing, or it ended with an error: not every entry came out
};

// Runs the tool on the archive and waits for it. The tool runs only when what
// the archive declares fits the room left below the target folder, in a session
// of its own without a terminal (it can never ask for a password), and may
// write no file larger than the largest one declared. Afterwards links and
// anything that is not a file or folder are removed and every file and folder
// gets ordinary owner permissions. On anything but Done the caller drops what
// it wrote.
ToolEnd extractWithTool(const FsPath& archive, const FsPath& targetFolder, const Text& programFolder);

}  // namespace quillora
