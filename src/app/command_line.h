#pragma once
// The program's arguments, read without the toolkit: each command's options and
// arguments, the problems of bad usage, and the help texts, all in Chinese.
#include <map>
#include <string>
#include <vector>

#include "project/text.h"

namespace quillora {

struct CommandOption {
  std::string name;       // "themes" is given as --themes (or -themes)
  char shortName = 0;     // 'h' is given as -h; 0: none
  std::string valueName;  // empty: a switch that takes no value
  Text help;              // empty with `hidden`
  bool hidden = false;    // accepted, never listed (the toolkit's own window options)
};

struct CommandArgument {
  std::string name;  // PACKAGE.mtz
  Text help;
  bool optional = false;  // only the last ones may be
};

struct CommandSyntax {
  std::string command;  // "quillora unpack"
  Text summary;         // one line
  std::vector<CommandOption> options;
  std::vector<CommandArgument> arguments;
};

// Arguments as the file system gave them: values are bytes, never decoded.
struct ParsedArguments {
  std::map<std::string, std::string> options;  // by name; a switch's value is empty
  std::vector<std::string> arguments;
  Text problem;  // empty when the arguments fit the syntax

  bool has(const std::string& name) const { return options.count(name) != 0; }
  const std::string& value(const std::string& name) const { return options.at(name); }
};

// "--" ends the options; "--name=value", "--name value", "-name value" and a
// short "-h" are accepted. A problem names what was wrong and stops the parse.
ParsedArguments parseArguments(const CommandSyntax& syntax, const std::vector<std::string>& arguments);

// The lines of a command's options, its arguments and the usage line.
Text usageLine(const CommandSyntax& syntax);
Text helpText(const CommandSyntax& syntax);
// The window's help followed by each headless command's usage and options.
Text programHelpText(const CommandSyntax& window, const std::vector<CommandSyntax>& commands);

}  // namespace quillora
