#pragma once
// The pack and unpack pipelines without a window, for scripts: every status
// goes to `out` as a UTF-8 line, a failure's message to `err`.
#include <ostream>

#include "project/text.h"

namespace quillora {

// Exit codes of the command line.
constexpr int exitSuccess = 0;
constexpr int exitFailure = 1;
constexpr int exitBadUsage = 2;

// Packs the folder (an absolute path) into the package. Fails without writing
// anything when the folder or its description.xml is missing, and whenever
// the package was not written.
int packVerb(const Text& projectFolder, const Text& packagePath, std::ostream& out, std::ostream& err);

// Unpacks the package into themesFolder (empty: the program folder's); the
// replace question is answered `replace` without asking.
int unpackVerb(const Text& packagePath, const Text& programFolder, const Text& themesFolder, bool replace,
               std::ostream& out, std::ostream& err);

}  // namespace quillora
