#include "package/extract_tool.h"

#include <sys/stat.h>

#include <filesystem>

#include "project/encoding.h"
#include "support/path_text.h"
#include "support/small_mount.h"
#include "zip/zip_reader.h"
#include "zip/zip_test_support.h"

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
  // A real archive for the tool to be given: its largest entry is 5000 bytes.
  static std::string smallArchive() {
    EntrySpec a;
    a.name = "a.txt";
    a.content = std::string(5000, 'a');
    EntrySpec b;
    b.name = "b.txt";
    b.content = "b";
    return buildArchive({a, b});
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

TEST_F(ExtractToolTest, PathsReachTheToolUntrimmedAsSingleArgumentsWithoutAShell) {
  fakeTool();
  // Spaces at either end, quotes and shell syntax are plain characters of one
  // argument; the system-code-page text, converted, arrives as the UTF-8 name on disk.
  std::string archive = (scratch.path() / " my theme's $(touch pwned) ;x.mtz ").string();
  writeBytes(archive, smallArchive());
  std::string folderText = (scratch.path() / "").string() + " 主题 `touch pwned2`\u3000 "_text;
  std::string folderOnDisk = (scratch.path() / "").string() + utf8(u8" 主题 `touch pwned2`\u3000 ");
  EXPECT_EQ(extractWithTool(FsPath(archive), toFsPath(folderText), program.string()), ToolEnd::Done);
  EXPECT_EQ(recordedArguments(), (std::vector<std::string>{"-o", "-qq", archive, "-d", folderOnDisk}));
  EXPECT_EQ(readBytes(program / "record.stdout"), "/dev/null\n");
  EXPECT_EQ(readBytes(program / "record.stderr"), "/dev/null\n");
  EXPECT_EQ(readBytes(program / "record.done"), "done\n") << "the call waits for the tool to end";
  EXPECT_FALSE(fs::exists(scratch.path() / "pwned"));
  EXPECT_FALSE(fs::exists(scratch.path() / "pwned2"));
}

// The tool may prompt for a password on the terminal: in a session of its own
// it has none, and it can write no file beyond the largest one declared.
TEST_F(ExtractToolTest, TheToolRunsWithoutATerminalAndWithAFileSizeLimit) {
  fakeTool("awk '{print $6}' /proc/$$/stat > \"$record.session\"\n"
           "echo $$ > \"$record.pid\"\n"
           "if sh -c ': < /dev/tty' 2>/dev/null; then echo yes; else echo no; fi > \"$record.tty\"\n"
           "grep 'Max file size' /proc/$$/limits | awk '{print $4}' > \"$record.limit\"\n");
  std::string archive = scratch / "any.zip";
  writeBytes(archive, smallArchive());
  EXPECT_EQ(extractWithTool(FsPath(archive), FsPath(scratch / "target"), program.string()), ToolEnd::Done);
  EXPECT_EQ(readBytes(program / "record.session"), readBytes(program / "record.pid")) << "a session leader";
  EXPECT_EQ(readBytes(program / "record.tty"), "no\n");
  EXPECT_EQ(readBytes(program / "record.limit"), "5000\n") << "the largest declared size";
}

TEST_F(ExtractToolTest, WhatTheToolLeavesIsMadeOrdinary) {
  fs::path outside = scratch.path() / "outside";
  writeBytes(outside / "keep.txt", "keep");
  fakeTool("mkdir -p \"$5/d/e\"\n"
           "echo kept > \"$5/d/file.txt\"\n"
           "echo locked > \"$5/d/e/locked.txt\"\n"
           "ln -s " + outside.string() + " \"$5/escape\"\n"
           "ln -s ../../.. \"$5/d/e/up\"\n"
           "ln -s /nowhere \"$5/d/dangling\"\n"
           "mkfifo \"$5/d/fifo\"\n"
           "chmod 0200 \"$5/d/file.txt\"\n"
           "chmod 0 \"$5/d/e/locked.txt\"\n"
           "chmod 0 \"$5/d/e\"\n"
           "chmod 0300 \"$5/d\"\n");
  fs::path target = scratch.path() / "target";
  std::string archive = scratch / "any.zip";
  writeBytes(archive, smallArchive());
  extractWithTool(FsPath(archive), test::fsPath(target), program.string());
  EXPECT_EQ(treeOf(target), (std::map<std::string, std::string>{
                                      {"d/", ""}, {"d/e/", ""}, {"d/file.txt", "kept\n"}, {"d/e/locked.txt", "locked\n"}}));
  auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::owner_all; };
  EXPECT_EQ(mode(target / "d"), fs::perms::owner_all);
  EXPECT_EQ(mode(target / "d/e"), fs::perms::owner_all);
  EXPECT_EQ(mode(target / "d/file.txt"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(mode(target / "d/e/locked.txt"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readBytes(outside / "keep.txt"), "keep") << "only the links go, not what they point at";
}

TEST_F(ExtractToolTest, AMissingToolOrArchiveDoesNothingAndFails) {
  fs::path target = scratch.path() / "target";
  EXPECT_EQ(extractWithTool(FsPath(scratch / "any.zip"), test::fsPath(target), program.string()), ToolEnd::Failed);
  writeBytes(scratch / "any.zip", smallArchive());
  EXPECT_EQ(extractWithTool(FsPath(scratch / "any.zip"), test::fsPath(target), program.string()), ToolEnd::Failed);
  EXPECT_FALSE(fs::exists(target));
  fakeTool();
  ASSERT_EQ(::mkfifo((scratch / "fifo.zip").c_str(), 0600), 0);
  EXPECT_EQ(extractWithTool(FsPath(scratch / "fifo.zip"), test::fsPath(target), program.string()), ToolEnd::Failed);
  EXPECT_FALSE(fs::exists(program / "record.args")) << "the tool never runs on what is not a file";
}

// What the archive declares must fit before the tool starts, and what the
// tool wrote must leave the margin afterwards.
TEST_F(ExtractToolTest, TheToolNeverFillsTheDisk) {
  fs::path disk = scratch.path() / "disk";
  SmallMount mount(disk, "size=1m");
  if (!mount.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
  fakeTool("head -c 2000000 /dev/zero > \"$5/big\" 2>/dev/null\n");
  EntrySpec declared;
  declared.name = "big";
  declared.content = std::string(3000000, 'b');
  declared.method = 8;
  std::string tooBig = scratch / "big.zip";
  writeBytes(tooBig, buildArchive({declared}));
  EXPECT_EQ(extractWithTool(FsPath(tooBig), test::fsPath(disk / "t1"), program.string()), ToolEnd::NoRoom);
  EXPECT_FALSE(fs::exists(program / "record.args")) << "not started";

  // A lying archive: small declared sizes, and a tool that writes far more,
  // first in one file, then in many files each within the limit.
  std::string lying = scratch / "lying.zip";
  writeBytes(lying, smallArchive());
  fakeTool("head -c 120000 /dev/zero > \"$5/one\"\n");
  fs::create_directories(disk / "t2");
  EXPECT_EQ(extractWithTool(FsPath(lying), test::fsPath(disk / "t2"), program.string()), ToolEnd::Done);
  EXPECT_LE(fs::file_size(disk / "t2/one"), 5000u);
  fs::remove_all(disk / "t2");
  fakeTool("i=0; while [ $i -lt 300 ]; do head -c 4000 /dev/zero > \"$5/p$i\" 2>/dev/null; i=$((i+1)); done\n");
  fs::create_directories(disk / "t2");
  EXPECT_EQ(extractWithTool(FsPath(lying), test::fsPath(disk / "t2"), program.string()), ToolEnd::NoRoom);
}

// An archive of another tool in a method our reader lacks, with an encrypted
// entry: the real tool takes it over, and cannot stop to ask for a password.
TEST_F(ExtractToolTest, TheRealToolTakesOverWhatTheBuiltInReaderDoesNotSupport) {
  if (!haveProgram("/usr/bin/unzip") || !haveProgram("/usr/bin/zip")) GTEST_SKIP() << "zip or unzip is not installed";
  makeProgramFolder(program);
  fs::path source = scratch.path() / "source";
  writeBytes(source / "description.xml", "<theme/>");
  writeBytes(source / "wallpaper/default_wallpaper.jpg", std::string(5000, 'j'));
  writeBytes(source / "secret.txt", "secret");
  std::string archive = scratch / "theme.mtz";
  CommandResult made = runCommand("cd " + shellQuoted(source.string()) + " && zip -q -D -Z bzip2 " +
                                  shellQuoted(archive) + " description.xml wallpaper/default_wallpaper.jpg && " +
                                  "zip -q -P pw " + shellQuoted(archive) + " secret.txt");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  fs::path target = scratch.path() / "target";
  const ExtractOutcome outcome = extractArchiveWith(FsPath(archive), test::fsPath(target), {});
  ASSERT_TRUE(toolMayTakeOver(outcome.end)) << static_cast<int>(outcome.end);

  EXPECT_EQ(extractWithTool(FsPath(archive), test::fsPath(target), program.string()), ToolEnd::Failed)
      << "the encrypted entry stays out";
  std::map<std::string, std::string> tree = treeOf(target);
  tree.erase("secret.txt");  // skipped without its password, or left empty
  EXPECT_EQ(tree, (std::map<std::string, std::string>{{"description.xml", "<theme/>"},
                                                      {"wallpaper/", ""},
                                                      {"wallpaper/default_wallpaper.jpg", std::string(5000, 'j')}}));
  EXPECT_NE(readBytes(target / "secret.txt"), "secret");
}

}  // namespace
}  // namespace quillora::test
