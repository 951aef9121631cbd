// Where an installed program, whose own folder cannot be written, keeps its
// themes folder and tool link.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/startup.h"
#include "support/scratch.h"
#include "support/small_mount.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

void setVariable(const char* name, const std::string& value) {
  if (value.empty()) ::unsetenv(name);
  else ::setenv(name, value.c_str(), 1);
}

// HOME and XDG_DATA_HOME as they were before the test.
struct KeptVariables {
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::string data = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  ~KeptVariables() {
    setVariable("HOME", home);
    setVariable("XDG_DATA_HOME", data);
  }
};

TEST(ProgramDataFolder, AWritableProgramFolderKeepsEverythingBesideTheProgram) {
  KeptVariables kept;
  ScratchFolder program;
  ScratchFolder home;
  setVariable("HOME", home.text());
  setVariable("XDG_DATA_HOME", home / "data");
  EXPECT_EQ(programDataFolder(program.text()), program.text());
  EXPECT_FALSE(fs::exists(home.path() / "data"));
}

// Root can write the packaged program's folder, yet must not.
TEST(ProgramDataFolder, ASharedProgramFolderIsNeverWrittenEvenWhenItCouldBe) {
  KeptVariables kept;
  ScratchFolder program;
  ScratchFolder home;
  test::writeBytes(program.path() / kSharedProgramFolderMark, "");
  setVariable("HOME", home.text());
  setVariable("XDG_DATA_HOME", "");
  const Text folder = programDataFolder(program.text());
  EXPECT_EQ(folder, home / ".local/share/quillora");
  deployExtractor(folder, "/usr/bin/unzip");
  EXPECT_EQ(std::distance(fs::directory_iterator(program.path()), {}), 1) << "nothing beside the mark";
}

TEST(ProgramDataFolder, AReadOnlyProgramFolderFallsBackToTheUsersDataFolder) {
  KeptVariables kept;
  ScratchFolder scratch;
  // A read-only mount holds for root too, where permission bits would not.
  test::SmallMount program(scratch.path() / "opt-quillora");
  if (!program.mounted() || !program.makeReadOnly()) GTEST_SKIP() << "no permission to mount a small file system here";
  const Text programFolder = (scratch.path() / "opt-quillora").string();
  struct Case {
    const char* what;
    std::string xdgDataHome;
    std::string expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME set", scratch / "data", scratch / "data/quillora"},
      {"XDG_DATA_HOME unset", "", scratch / "home/.local/share/quillora"},
      {"XDG_DATA_HOME relative, so ignored", "relative/data", scratch / "home/.local/share/quillora"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scratch.path() / "data");
    fs::remove_all(scratch.path() / "home");
    fs::create_directories(scratch.path() / "home");
    setVariable("HOME", scratch / "home");
    setVariable("XDG_DATA_HOME", c.xdgDataHome);
    const Text folder = programDataFolder(programFolder);
    EXPECT_EQ(folder, c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << "made when missing";
    // The tool link lands beside the themes folder, as it would beside the program.
    deployExtractor(folder, "/usr/bin/unzip");
    EXPECT_TRUE(fs::is_symlink(fs::path(c.expected) / "unzip"));
  }
  EXPECT_FALSE(fs::exists(fs::path(programFolder) / "unzip"));
}

}  // namespace
}  // namespace quillora
