#pragma once
// The pack and unpack pipelines without a window, for scripts: the steps go
// to `out` as UTF-8 lines, a failure goes once to `err` with its reason.
#include <functional>
#include <ostream>

#include "project/text.h"

namespace quillora {

// Exit codes of the command line.
constexpr int exitSuccess = 0;
constexpr int exitFailure = 1;
constexpr int exitBadUsage = 2;
// A run a signal stopped: 128 and the signal's number, as a shell reports one
// the signal ended.
constexpr int exitStoppedBy(int signal) { return 128 + signal; }

// The signal that asked the run to stop, 0 while none has; asked between the
// work's steps, also from its threads.
using StopSignal = std::function<int()>;

// One UTF-8 line, flushed: a script reading the pipe sees it at once.
void printLine(std::ostream& stream, const Text& line);

// Packs the folder (an absolute path) into the package. Fails before any work
// when the folder, its description.xml or the package's folder is missing or
// cannot be used, and whenever the package was not written. Names first what
// of the folder's root stays out of the package. Once `stopSignal` gives a
// signal, the run stops with the earlier package as it was and "已取消".
int packVerb(const Text& projectFolder, const Text& packagePath, std::ostream& out, std::ostream& err,
             const StopSignal& stopSignal = {});

// Unpacks the package into themesFolder (empty: the program folder's), made
// when missing. A project already there is replaced only with `replace`;
// otherwise it is kept, said so, and the exit code is exitFailure. Stops as
// packVerb does, with the earlier project as it was.
int unpackVerb(const Text& packagePath, const Text& programFolder, const Text& themesFolder, bool replace,
               std::ostream& out, std::ostream& err, const StopSignal& stopSignal = {});

}  // namespace quillora
