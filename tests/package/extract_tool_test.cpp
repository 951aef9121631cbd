#include "package/extract_tool.h"

#include <sys/stat.h>

#include <filesystem>

#include "package/zip_reader.h"
#include "package/zip_test_support.h"

namespace quillora::test {
namespace {

namespace fs = std::filesystem;

class ExtractToolTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  fs::path program = scratch.path() / "program";

  // A stand-in tool: records its arguments and where its output goes, takes a
  // moment, then does what the given shell lines say with the folder in $5.
  void fakeTool(const std::string& body = "") {
    writeBytes(program / "unzip",
               "#!/bin/sh\n"
               "record=\"$(dirname \"$0\")/record\"\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$record.args\"\n"
               "out=$(readlink /proc/$$/fd/1); echo \"$out\" > \"$record.stdout\"\n"
               "err=$(readlink /proc/$$/fd/2); echo \"$err\" > \"$record.stderr\"\n"
               "echo noise; echo noise >&2\n"
               "sleep 0.3\n" +
                   body + "echo done > \"$record.done\"\n");
    fs::permissions(program / "unzip", fs::perms::owner_all);
  }
  std::vector<std::string> recordedArguments() {
    std::vector<std::string> lines;
    std::string all = readBytes(program / "record.args"), line;
    for (char c : all) {
      if (c == '\n') lines.push_back(line), line.clear();
      else line += c;
    }
    return lines;
  }
};

TEST_F(ExtractToolTest, TheToolLivesInTheProgramFolder) {
  EXPECT_EQ(extractorToolPath("/opt/quillora"), "/opt/quillora/unzip");
  EXPECT_EQ(extractorToolPath("/opt/quillora/"), "/opt/quillora/unzip");
}

TEST_F(ExtractToolTest, PathsReachTheToolAsSingleTrimmedArgumentsWithoutAShell) {
  fakeTool();
  // Spaces, quotes and shell syntax are plain characters of one argument; the
  // system-code-page text arrives as the UTF-8 name on disk.
  std::string archive = (scratch.path() / "my theme's $(touch pwned) ;x.mtz").string();
  std::string folderText = (scratch.path() / "").string() + "主题 `touch pwned2`";
  std::string folderOnDisk = (scratch.path() / "").string() + utf8(u8"主题 `touch pwned2`");
  extractWithTool("  " + archive + " ", " " + folderText + "  ", program.string());
  EXPECT_EQ(recordedArguments(), (std::vector<std::string>{"-o", "-qq", archive, "-d", folderOnDisk}));
  EXPECT_EQ(readBytes(program / "record.stdout"), "/dev/null\n");
  EXPECT_EQ(readBytes(program / "record.stderr"), "/dev/null\n");
  EXPECT_EQ(readBytes(program / "record.done"), "done\n") << "the call waits for the tool to end";
  EXPECT_FALSE(fs::exists(scratch.path() / "pwned"));
  EXPECT_FALSE(fs::exists(scratch.path() / "pwned2"));
}

TEST_F(ExtractToolTest, LinksTheToolCreatedAreRemovedOnceItEnds) {
  fs::path outside = scratch.path() / "outside";
  writeBytes(outside / "keep.txt", "keep");
  fakeTool("mkdir -p \"$5/d/e\"\n"
           "echo kept > \"$5/d/file.txt\"\n"
           "ln -s " + outside.string() + " \"$5/escape\"\n"
           "ln -s ../../.. \"$5/d/e/up\"\n"
           "ln -s /nowhere \"$5/d/dangling\"\n");
  fs::path target = scratch.path() / "target";
  extractWithTool(scratch / "any.zip", target.string(), program.string());
  EXPECT_EQ(snapshotTree(target),
            (std::map<std::string, std::string>{{"d", "d"}, {"d/e", "d"}, {"d/file.txt", "f:kept\n"}}));
  EXPECT_EQ(readBytes(outside / "keep.txt"), "keep") << "only the links go, not what they point at";
}

TEST_F(ExtractToolTest, AMissingToolDoesNothing) {
  fs::path target = scratch.path() / "target";
  extractWithTool(scratch / "any.zip", target.string(), program.string());
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(ExtractToolTest, TheRealToolTakesOverWhatTheBuiltInExtractionRefuses) {
  if (!haveProgram("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
  fs::create_directories(program);
  fs::create_symlink("/usr/bin/unzip", program / "unzip");
  // No folder entries, and a symbolic link entry pointing out of the target.
  EntrySpec link;
  link.name = "wallpaper/link";
  link.content = "../../outside";
  link.attributes = 0xA1FF0000;
  EntrySpec deep;
  deep.name = "wallpaper/default_wallpaper.jpg";
  deep.content = std::string(5000, 'j');
  deep.method = 8;
  EntrySpec description;
  description.name = "description.xml";
  description.content = "<theme/>";
  std::string archive = scratch / "theme.mtz";
  writeBytes(archive, buildArchive({description, link, deep}));
  fs::path target = scratch.path() / "target";
  ASSERT_EQ(extractArchive(archive, target.string()), 0);

  extractWithTool(archive, target.string(), program.string());
  EXPECT_EQ(snapshotTree(target),
            (std::map<std::string, std::string>{{"description.xml", "f:<theme/>"},
                                                {"wallpaper", "d"},
                                                {"wallpaper/default_wallpaper.jpg", fileDigest(deep.content)}}));
}

}  // namespace
}  // namespace quillora::test
