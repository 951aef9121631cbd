/*
 * Hands the words after the program's name to runProgramCommand, with the standard streams and a
 * callback that starts the window.
 */
#include "app/command_line_qt.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/run_command.h"
#include "app/startup.h"
#include "app/version.h"

namespace quillora {

int runCommandLine(int argc, char** argv) {
  // With argc 0 the minimum is 0, so the range is empty instead of starting past its end.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  return runProgramCommand(arguments, Text("Quillora ") + kProgramVersion, std::cout, std::cerr,
                           [&](const Text& opened) { return startApplication(argc, argv, opened); });
}

}  // namespace quillora
