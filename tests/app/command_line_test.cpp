/*
 * Checks how a list of argument strings is parsed against a command's syntax, how help is laid out
 * from that same syntax, and how the window's platform choice decides whether a display is
 * missing. The first two parts share one small made-up syntax, while the program help and display
 * cases use the real commands. The display cases change the process's environment variables, so a
 * guard object saves them first and restores them when the test ends.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/run_command.h"
#include "project/encoding.h"

namespace quillora {
namespace {

// The help text below shows what the trailing flags do: true on "platform" keeps it out of the
// listing, though it still parses, and true on MORE makes that argument optional, printed as
// [MORE].
const CommandSyntax kSyntax{"quillora unpack",
                            "解包。"_text,
                            {{"themes", 0, "DIR", "目录"_text},
                             {"replace", 0, "", "替换"_text},
                             {"help", 'h', "", "说明"_text},
                             {"platform", 0, "VALUE", "", true}},
                            {{"PACKAGE.mtz", "主题包"_text}, {"MORE", "更多"_text, true}}};

TEST(CommandLine, ArgumentsAreReadAsGivenOrSaidWhatIsWrong) {
  struct Case {
    std::vector<std::string> given;
    std::map<std::string, std::string> options;
    std::vector<std::string> arguments;
    Text problem;
  };
  // "--themes=a=b" splits at its first equals sign, giving the value "a=b". A value option takes
  // the next string even when it looks like an option, so "-themes" followed by "-x" yields "-x".
  // After "--" everything is an argument. With two arguments declared and four given, the last two
  // are named as surplus.
  const Case cases[] = {
      {{"a.mtz", "--themes", "dir"}, {{"themes", "dir"}}, {"a.mtz"}, ""},
      {{"--themes=a=b", "a.mtz", "b"}, {{"themes", "a=b"}}, {"a.mtz", "b"}, ""},
      {{"-themes", "-x", "--replace", "a.mtz"}, {{"themes", "-x"}, {"replace", ""}}, {"a.mtz"}, ""},
      {{"-platform", "offscreen", "a.mtz"}, {{"platform", "offscreen"}}, {"a.mtz"}, ""},
      {{"--", "--replace", "-"}, {}, {"--replace", "-"}, ""},
      {{"\xff\xfe.mtz"}, {}, {"\xff\xfe.mtz"}, ""},  // not UTF-8: passed on as bytes
      {{"-h", "--bogus"}, {{"help", ""}}, {}, "未知选项 --bogus"_text},
      {{"-h"}, {{"help", ""}}, {}, ""},  // help needs none of the arguments
      {{"a.mtz", "--bogus=1"}, {}, {"a.mtz"}, "未知选项 --bogus"_text},
      {{"a.mtz", "-x"}, {}, {"a.mtz"}, "未知选项 -x"_text},
      {{"a.mtz", "--replace=yes"}, {}, {"a.mtz"}, "选项 --replace 不带值"_text},
      {{"a.mtz", "--themes"}, {}, {"a.mtz"}, "选项 --themes 缺少值 DIR"_text},
      {{}, {}, {}, "缺少参数 PACKAGE.mtz"_text},
      {{"a", "b", "c", "d"}, {}, {"a", "b", "c", "d"}, "多余的参数 c d"_text},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = parseArguments(kSyntax, c.given);
    // The empty row has no first string to index, hence the placeholder.
    SCOPED_TRACE(c.given.empty() ? "(none)" : c.given[0] + " ...");
    EXPECT_EQ(parsed.problem, c.problem);
    // Rows with a problem are compared by message alone, so their other columns are not checked.
    if (!c.problem.empty()) continue;
    EXPECT_EQ(parsed.options, c.options);
    EXPECT_EQ(parsed.arguments, c.arguments);
  }
}

TEST(CommandLine, HelpListsEveryShownOptionAndArgumentInChinese) {
  // Descriptions line up two columns past the longest name in their section: "--themes DIR" has 12
  // characters, so "--replace" with 9 gets five spaces. The help option is listed but left out of
  // the usage line.
  EXPECT_EQ(helpText(kSyntax),
            "用法：quillora unpack [--themes DIR] [--replace] PACKAGE.mtz [MORE]\n"
            "解包。\n"
            "\n选项：\n"
            "  --themes DIR  目录\n"
            "  --replace     替换\n"
            "  -h, --help    说明\n"
            "\n参数：\n"
            "  PACKAGE.mtz  主题包\n"
            "  MORE         更多\n"_text);
  // The program's help names each headless command with all of its own options.
  const Text all = programHelpText(windowCommand(), {packCommand(), unpackCommand()});
  // Fragments are searched for, so descriptions may change freely, but a changed usage line or
  // option of these commands must be changed here too.
  for (const char* expected : {"quillora pack PROJECT_FOLDER PACKAGE.mtz\n",
                               "quillora unpack [--themes DIR] [--replace] [--keep] PACKAGE.mtz\n", "    --themes DIR",
                               "    --replace", "    --keep", "  -h, --help", "  -v, --version", "  FILE"})
    EXPECT_NE(all.find(expected), Text::npos) << expected;
  EXPECT_EQ(all.find("platform"), Text::npos) << "the toolkit's options stay unlisted";
}

// The variables a platform needs, set for one case and put back afterwards.
struct Environment {
  // The index into this array also links `kept`, `had` and the parameter order of set().
  const char* names[3] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::string kept[3];
  // Tells a variable that was unset from one set to an empty string, so that each is put back as
  // it was.
  bool had[3] = {};
  Environment() {
    for (int i = 0; i < 3; ++i)
      if (const char* value = std::getenv(names[i])) had[i] = true, kept[i] = value;
  }
  ~Environment() {
    for (int i = 0; i < 3; ++i) had[i] ? ::setenv(names[i], kept[i].c_str(), 1) : ::unsetenv(names[i]);
  }
  // Null removes the variable, while "" sets it to an empty value; the cases need both.
  void set(const char* display, const char* wayland, const char* platform) {
    const char* values[3] = {display, wayland, platform};
    for (int i = 0; i < 3; ++i) values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
  }
};

TEST(CommandLine, TheWindowKnowsBeforeStartingWhetherItsPlatformHasADisplay) {
  Environment environment;
  struct Case {
    const char *display, *wayland, *platform;
    std::vector<std::string> arguments;
    bool missing;
  };
  // An empty variable counts as no display. A platform list passes if one entry can run:
  // "xcb;wayland" works with Wayland alone, but "xcb" does not. The -platform option outranks the
  // variable, and what follows the colon in "xcb:nograb" does not hide that xcb needs a display.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, {}, true},
      {"", "", nullptr, {}, true},
      {":0", nullptr, nullptr, {}, false},
      {nullptr, "wayland-0", nullptr, {}, false},
      {nullptr, "wayland-0", "xcb", {}, true},
      {":0", nullptr, "wayland", {}, true},
      {nullptr, "wayland-0", "xcb;wayland", {}, false},
      {nullptr, nullptr, "offscreen", {}, false},
      {nullptr, nullptr, "xcb", {"-platform", "offscreen"}, false},
      {nullptr, nullptr, "offscreen", {"-platform", "xcb:nograb"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform ? c.platform : "(default)") + (c.arguments.empty() ? "" : " -platform"));
    // Sets the three variables anew, so nothing carries over from the row before.
    environment.set(c.display, c.wayland, c.platform);
    EXPECT_EQ(displayMissing(parseArguments(windowCommand(), c.arguments)), c.missing);
  }
}

}  // namespace
}  // namespace quillora
