#pragma once
// The program's commands as the command line gives them:
//   quillora [FILE]                               the window, opening FILE in it
//   quillora pack PROJECT_FOLDER PACKAGE.mtz      no window
//   quillora unpack PACKAGE.mtz [--themes DIR] [--replace|--keep]
// Everything up to opening the window runs here, without the toolkit.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace quillora {

const CommandSyntax& windowCommand();
const CommandSyntax& packCommand();
const CommandSyntax& unpackCommand();

// The one line said when the window cannot open for want of a display;
// `command` is what to start again under a virtual screen.
Text noDisplayMessage(const std::string& command);
// Whether the window would find no display: the platform chosen (the -platform
// option, else QT_QPA_PLATFORM, else the default) needs an X or Wayland
// display that the environment does not name.
bool displayMissing(const ParsedArguments& windowArguments);

// Runs the command line without the program's name; `startWindow` opens the
// window on an absolute path (or none) once nothing stands in its way. Returns
// the exit code: 0 success, 1 failure, 2 bad usage.
int runProgramCommand(const std::vector<std::string>& arguments, const Text& version, std::ostream& out,
                      std::ostream& err, const std::function<int(const Text& opened)>& startWindow);

}  // namespace quillora
