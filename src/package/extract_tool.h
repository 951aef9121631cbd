#pragma once
#include "project/text.h"

namespace quillora {

// The extractor tool beside the program: programFolder + "/unzip".
Text extractorToolPath(const Text& programFolder);

// Runs the tool on the archive and waits for it; reports nothing. Symbolic links
// it created below the target folder are removed afterwards.
void extractWithTool(const Text& archive, const Text& targetFolder, const Text& programFolder);

}  // namespace quillora
