#pragma once
// The program's entry: its arguments, the version the build gives, and the window.
namespace quillora {

// Returns the process's exit code: 0 success, 1 failure, 2 bad usage.
int runCommandLine(int argc, char** argv);

}  // namespace quillora
