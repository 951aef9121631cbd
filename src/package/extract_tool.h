#pragma once
#include "project/text.h"

namespace quillora {

// The extractor tool beside the program: programFolder + "/unzip".
Text extractorToolPath(const Text& programFolder);

// Runs the tool on the archive and waits for it. The tool runs only when what
// the archive declares fits the room left below the target folder, in a session
// of its own without a terminal (it can never ask for a password), and may
// write no file larger than the largest one declared. Afterwards links and
// anything that is not a file or folder are removed and every file and folder
// gets ordinary owner permissions. False when the tool was not run for want of
// room or its output left too little: the caller then drops what it wrote.
bool extractWithTool(const Text& archive, const Text& targetFolder, const Text& programFolder);

}  // namespace quillora
