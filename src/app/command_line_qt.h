#pragma once
// The program's command line:
//   quillora [FILE]                               the window, opening FILE in it
//   quillora pack PROJECT_FOLDER PACKAGE.mtz      no window
//   quillora unpack PACKAGE.mtz [--themes DIR] [--replace|--keep]
namespace quillora {

// Returns the process's exit code: 0 success, 1 failure, 2 bad usage.
int runCommandLine(int argc, char** argv);

}  // namespace quillora
