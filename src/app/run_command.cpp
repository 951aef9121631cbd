/*
 * Turns the command line into one of three runs: pack, unpack or the window. The first argument is
 * compared with a table of verbs; a match is parsed by that verb's own syntax and run under
 * StopSignals, and anything else is parsed as the window's command. Usage errors, --help and
 * --version are answered before any work in both cases. Paths are made absolute before the work or
 * the window gets them.
 */
#include "app/run_command.h"

#include <cstdlib>
#include <string_view>

#include "app/headless_verbs.h"
#include "app/opened_path.h"
#include "app/stop_signals.h"
#include "app/startup.h"
#include "project/encoding.h"
#include "project/file_system.h"
#include "project/paths.h"

namespace quillora {

namespace {

const CommandOption kHelp{"help", 'h', "", "显示这段说明"_text};
const CommandOption kVersion{"version", 'v', "", "显示版本"_text};

// Built by a function because the toolkit's options are added in loops, the ones that take a value
// apart from the plain switches.
CommandSyntax makeWindowCommand() {
  CommandSyntax syntax{"quillora", "主题包编辑工具：打开窗口，给出FILE时在窗口中打开它。"_text, {kHelp, kVersion},
                       {{"FILE", "要打开的文件：.mtz主题包（解包后打开），description.xml或工程目录（打开）"_text, true}}};
  // The toolkit's own window options: taken by it later, here only not unknown.
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
                           "qwindowgeometry", "qwindowicon", "qwindowtitle", "style", "stylesheet", "session"})
    syntax.options.push_back({name, 0, "VALUE", "", true});
  for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
    syntax.options.push_back({name, 0, "", "", true});
  return syntax;
}

// Returns an exit code when the arguments are already answered, or -1 when the caller should go
// on; exit codes are 0 or more, so callers test for >= 0. A parse problem wins over --help, and
// --help over --version.
int answerEarly(const CommandSyntax& syntax, const ParsedArguments& parsed, const Text& help, const Text& version,
                std::ostream& out, std::ostream& err) {
  if (!parsed.problem.empty()) {
    printLine(err, syntax.command + "："_text + parsed.problem + "（用法见 "_text + syntax.command + " --help）"_text);
    return exitBadUsage;
  }
  if (parsed.has("help")) {
    out << textToUtf8(help);
    out.flush();
    return exitSuccess;
  }
  if (parsed.has("version")) {
    printLine(out, version);
    return exitSuccess;
  }
  return -1;
}

// Relative paths are resolved against the working folder of the moment, so this has to run before
// anything changes that folder.
Text pathArgument(const std::string& raw) { return absolutePath(fromFsName(FsPath(raw))); }

// A variable that is set but empty counts as not set: DISPLAY="" names no display.
bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

const CommandSyntax& windowCommand() {
  // Made on the first call and kept until the program ends, so callers may hold the reference.
  static const CommandSyntax syntax = makeWindowCommand();
  return syntax;
}

const CommandSyntax& packCommand() {
  static const CommandSyntax syntax{"quillora pack",
                                    "把工程目录封包为主题包，不打开窗口。"_text,
                                    {kHelp, kVersion},
                                    {{"PROJECT_FOLDER", "要封包的工程目录（其中要有description.xml）"_text},
                                     {"PACKAGE.mtz", "要写入的主题包，其目录要已经存在"_text}}};
  return syntax;
}

const CommandSyntax& unpackCommand() {
  static const CommandSyntax syntax{
      "quillora unpack",
      "把主题包解包为工程，不打开窗口。"_text,
      {{"themes", 0, "DIR", "解包到此目录，没有时创建（默认：程序的themes目录）"_text},
       {"replace", 0, "", "工程已经存在时替换它"_text},
       {"keep", 0, "", "工程已经存在时保留它，不解包，退出码为1（默认）"_text},
       kHelp,
       kVersion},
      {{"PACKAGE.mtz", "要解包的主题包"_text}}};
  return syntax;
}

Text noDisplayMessage(const std::string& command) {
  return command + "：没有图形显示，无法打开窗口。No display: try xvfb-run -a "_text + command +
         ", or the headless verbs quillora pack / quillora unpack.";
}

// The display is missing only when no platform in the list could start. With "wayland;xcb" and
// only DISPLAY set, the first round finds no WAYLAND_DISPLAY, the second finds DISPLAY for xcb,
// and the answer is false. With neither set, both rounds fail and the answer is true.
bool displayMissing(const ParsedArguments& windowArguments) {
  const char* fromEnvironment = std::getenv("QT_QPA_PLATFORM");
  // The option wins over the environment. The null test matters: a std::string cannot be made from
  // the null pointer getenv gives for an unset variable.
  const std::string platforms = windowArguments.has("platform") ? windowArguments.value("platform")
                                : fromEnvironment                 ? fromEnvironment
                                                                  : "";
  // No platform named: either kind of display will do.
  if (platforms.empty()) return !named("DISPLAY") && !named("WAYLAND_DISPLAY");
  // "wayland;xcb" tries each in turn; "xcb:option" carries options.
  std::string_view rest = platforms;
  while (!rest.empty()) {
    // Without a ';' find gives npos and substr takes all that is left; the next line then empties
    // rest, which ends the loop.
    const std::string_view platform = rest.substr(0, rest.find(';'));
    rest = platform.size() < rest.size() ? rest.substr(platform.size() + 1) : std::string_view();
    const std::string_view name = platform.substr(0, platform.find(':'));
    // A platform that is neither xcb nor wayland, such as "offscreen", is taken to need no
    // display, so it settles the answer at once. The prefix test also covers names like
    // "wayland-egl".
    if (name == "xcb" ? named("DISPLAY") : name.starts_with("wayland") ? named("WAYLAND_DISPLAY") : true) return false;
  }
  return true;
}

namespace {

int runPack(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
  return packVerb(pathArgument(parsed.arguments[0]), pathArgument(parsed.arguments[1]), out, err,
                  StopSignals::received);
}

int runUnpack(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
  // The parser accepts each option alone; that the two exclude each other is checked here, before
  // any folder is made.
  if (parsed.has("replace") && parsed.has("keep")) {
    printLine(err, "quillora unpack：--replace 与 --keep 不能同时使用（用法见 quillora unpack --help）"_text);
    return exitBadUsage;
  }
  // An empty text stands for "no folder given" and is passed on as such.
  const Text themes = parsed.has("themes") ? pathArgument(parsed.value("themes")) : Text();
  const Text dataFolder = programDataFolder(currentProgramFolder());
  // Done before unpacking, so the tool link is in place when the work starts. It goes into the
  // data folder, which can differ from the program's own folder.
  deployExtractor(dataFolder, "/usr/bin/unzip");
  // Only --replace is passed on: --keep asks for the default, so it has the same effect as giving
  // neither.
  return unpackVerb(pathArgument(parsed.arguments[0]), dataFolder, themes, parsed.has("replace"), out, err,
                    StopSignals::received);
}

// The verbs that run without a window, one row each: the word after the
// program's name, its syntax (which --help shows), and what it runs once its
// arguments fit. The work itself is in headless_verbs.h.
struct HeadlessCommand {
  const char* verb;
  const CommandSyntax& (*syntax)();
  int (*run)(const ParsedArguments& parsed, std::ostream& out, std::ostream& err);
};

// A new verb needs only a row here: the loop in runProgramCommand dispatches it and adds its
// syntax to the program's help.
const HeadlessCommand kHeadlessCommands[] = {
    {"pack", packCommand, runPack},
    {"unpack", unpackCommand, runUnpack},
};

}  // namespace

// A file in the working folder that is called "pack" has to be given as "./pack", since the bare
// word is taken as the verb.
int runProgramCommand(const std::vector<std::string>& arguments, const Text& version, std::ostream& out,
                      std::ostream& err, const std::function<int(const Text& opened)>& startWindow) {
  const std::string verb = arguments.empty() ? "" : arguments[0];
  std::vector<CommandSyntax> headless;
  for (const HeadlessCommand& command : kHeadlessCommands) {
    // Collected along the way for the program's help. A matching verb returns from inside the
    // loop, so the list is complete whenever the code after the loop uses it.
    headless.push_back(command.syntax());
    if (verb != command.verb) continue;
    const CommandSyntax& syntax = command.syntax();
    // The verb itself is left out, so arguments[0] in runPack and runUnpack is the first path
    // after it.
    const ParsedArguments parsed = parseArguments(syntax, {arguments.begin() + 1, arguments.end()});
    if (const int early = answerEarly(syntax, parsed, helpText(syntax), version, out, err); early >= 0) return early;
    const StopSignals stops;  // from here SIGINT and SIGTERM stop the work cleanly instead of killing it
    return command.run(parsed, out, err);
  }

  const CommandSyntax& syntax = windowCommand();
  const ParsedArguments parsed = parseArguments(syntax, arguments);
  const Text help = programHelpText(syntax, headless);
  // Answered before the file and display checks, so --help and --version work on a machine without
  // a screen.
  if (const int early = answerEarly(syntax, parsed, help, version, out, err); early >= 0) return early;
  // Made absolute now: start-up changes the working folder.
  const Text opened = parsed.arguments.empty() ? Text() : pathArgument(parsed.arguments[0]);
  // Only existence is checked here; what kind of file it is does not matter yet.
  if (!opened.empty() && !entryExists(toFsPath(opened))) {
    printLine(err, "quillora：找不到文件："_text + opened);
    return exitFailure;
  }
  if (displayMissing(parsed)) {
    printLine(err, noDisplayMessage("quillora"));
    return exitFailure;
  }
  return startWindow(opened);
}

}  // namespace quillora
