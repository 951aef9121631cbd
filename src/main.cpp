/*
 * Hands the process arguments to runCommandLine and returns its result.
 */
#include "app/command_line_qt.h"

int main(int argc, char** argv) { return quillora::runCommandLine(argc, argv); }
