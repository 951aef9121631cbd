/*
 * Sorts a list of words into options and arguments by a command's syntax, and builds the help
 * texts from that same syntax. parseArguments goes through the words once, left to right, and
 * returns at the first bad option. After the last word it counts the arguments against the syntax,
 * unless help or version was given. The help builders share the label and column helpers, and each
 * of them leaves hidden options out.
 */
#include "app/command_line.h"

#include <algorithm>
#include <utility>

#include "project/encoding.h"
#include "project/paths.h"

namespace quillora {

namespace {

// The word comes without its dashes, so a single letter can match a long name or a short one; null
// when neither fits.
const CommandOption* findOption(const CommandSyntax& syntax, const std::string& word) {
  for (const CommandOption& option : syntax.options) {
    if (option.name == word || (word.size() == 1 && option.shortName == word[0])) return &option;
  }
  return nullptr;
}

std::size_t requiredArguments(const CommandSyntax& syntax) {
  return static_cast<std::size_t>(std::count_if(syntax.arguments.begin(), syntax.arguments.end(),
                                                [](const CommandArgument& a) { return !a.optional; }));
}

// Gives "-o, --out DIR" for an option with a short name and a value, "--out" for one with neither.
Text optionLabel(const CommandOption& option) {
  Text label = option.shortName ? Text("-") + option.shortName + ", --" + option.name : "--" + option.name;
  if (!option.valueName.empty()) label += " " + option.valueName;
  return label;
}

Text argumentLabel(const CommandArgument& argument) {
  return argument.optional ? "[" + argument.name + "]" : argument.name;
}

// Two columns, the second starting at one place for the whole block.
Text columns(const std::vector<std::pair<Text, Text>>& rows, const Text& indent) {
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  Text text;
  // With a width of 10, a left text of 4 is followed by 8 spaces, so the right column starts 2
  // past the longest left text.
  for (const auto& [left, right] : rows) text += indent + left + Text(width - left.size() + 2, ' ') + right + "\n";
  return text;
}

std::vector<std::pair<Text, Text>> optionRows(const CommandSyntax& syntax) {
  std::vector<std::pair<Text, Text>> rows;
  for (const CommandOption& option : syntax.options)
    if (!option.hidden) rows.emplace_back(optionLabel(option), option.help);
  return rows;
}

bool isHelpOrVersion(const CommandOption& option) { return option.name == "help" || option.name == "version"; }

}  // namespace

ParsedArguments parseArguments(const CommandSyntax& syntax, const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // A lone "-" is too short to be an option and counts as an argument, as does each word after
    // "--".
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      parsed.arguments.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    const std::string body = word.substr(word[1] == '-' ? 2 : 1);
    // Without "=" this is npos, and the name below is then the whole body.
    const std::size_t equals = body.find('=');
    const std::string name = body.substr(0, equals);
    const CommandOption* option = findOption(syntax, name);
    // For "--name=value" this keeps 12 - 10 + 4 = 6 characters, "--name", so a problem shows the
    // option as typed but without its value.
    const Text shown = fromFsName(FsPath(word.substr(0, word.size() - body.size() + name.size())));
    if (!option) {
      parsed.problem = "未知选项 "_text + shown;
      return parsed;
    }
    if (option->valueName.empty()) {
      if (equals != std::string::npos) {
        parsed.problem = "选项 "_text + shown + " 不带值"_text;
        return parsed;
      }
      // Indexing creates the entry with an empty value; has() looks only for the entry.
      parsed.options[option->name];
    } else if (equals != std::string::npos) {
      // "--name=" is accepted and gives an empty value. When an option is repeated, the later
      // value replaces the earlier one.
      parsed.options[option->name] = body.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next word is taken as the value even when it starts with "-", and the increment keeps
      // the loop from reading it again.
      parsed.options[option->name] = arguments[++i];
    } else {
      parsed.problem = "选项 "_text + shown + " 缺少值 "_text + option->valueName;
      return parsed;
    }
  }
  // Help and version are answered whatever else the line holds.
  if (parsed.has("help") || parsed.has("version")) return parsed;
  const std::size_t given = parsed.arguments.size();
  // Optional arguments come last, so the missing ones start at index `given`: with two required
  // and one given, the second is named.
  if (given < requiredArguments(syntax)) {
    Text missing;
    for (std::size_t i = given; i < syntax.arguments.size(); ++i)
      if (!syntax.arguments[i].optional) missing += (missing.empty() ? "" : " ") + syntax.arguments[i].name;
    parsed.problem = "缺少参数 "_text + missing;
  } else if (given > syntax.arguments.size()) {
    Text extra;
    for (std::size_t i = syntax.arguments.size(); i < given; ++i)
      extra += (extra.empty() ? "" : " ") + fromFsName(FsPath(parsed.arguments[i]));
    parsed.problem = "多余的参数 "_text + extra;
  }
  return parsed;
}

Text usageLine(const CommandSyntax& syntax) {
  Text line = syntax.command;
  for (const CommandOption& option : syntax.options) {
    if (option.hidden || isHelpOrVersion(option)) continue;
    line += " [--" + option.name + (option.valueName.empty() ? "" : " " + option.valueName) + "]";
  }
  for (const CommandArgument& argument : syntax.arguments) line += " " + argumentLabel(argument);
  return line;
}

Text helpText(const CommandSyntax& syntax) {
  Text text = "用法："_text + usageLine(syntax) + "\n" + syntax.summary + "\n";
  const auto options = optionRows(syntax);
  if (!options.empty()) text += "\n选项：\n"_text + columns(options, "  ");
  std::vector<std::pair<Text, Text>> arguments;
  for (const CommandArgument& argument : syntax.arguments) arguments.emplace_back(argument.name, argument.help);
  if (!arguments.empty()) text += "\n参数：\n"_text + columns(arguments, "  ");
  return text;
}

Text programHelpText(const CommandSyntax& window, const std::vector<CommandSyntax>& commands) {
  Text text = helpText(window) + "\n不打开窗口的命令（不需要图形显示）：\n"_text;
  for (const CommandSyntax& command : commands) {
    text += "  " + usageLine(command) + "\n    " + command.summary + "\n";
    std::vector<std::pair<Text, Text>> own;
    for (const CommandOption& option : command.options)
      if (!option.hidden && !isHelpOrVersion(option)) own.emplace_back(optionLabel(option), option.help);
    // A command with nothing left to list adds no lines, because columns() of no rows is empty.
    text += columns(own, "    ");
  }
  return text;
}

}  // namespace quillora
