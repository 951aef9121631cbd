/*
 * Checks reading and writing of whole files against a scratch folder on the real file system.
 * Reading gives an empty block for what is missing, not a regular file or over a size limit.
 * Writing normally makes a new file beside the target and renames it into place, so a failure part
 * way leaves the old contents; where that cannot be done the file is rewritten in place. The tests
 * set up links, locks, permissions and other users to reach these paths, then look at the contents
 * and at what is left in the folder.
 */
#include "project/files.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace quillora {
namespace {

using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;

// Takes the length from the string, so zero bytes inside it are kept.
ByteBlock bytes(const std::string& s) { return ByteBlock(s.begin(), s.end()); }

TEST(ReadFiles, MissingEmptyAndByteOrderMarks) {
  ScratchFolder dir;
  writeBytes(dir.path() / "empty", "");
  writeBytes(dir.path() / "two", "\xEF\xBB");
  writeBytes(dir.path() / "bom", "\xEF\xBB\xBF");
  // The length 6 covers the mark, hi and the zero byte; the x after it is not written. The read
  // below must not stop at that zero.
  writeBytes(dir.path() / "text", std::string("\xEF\xBB\xBFhi\0x", 6));

  // A missing file, an empty path, a folder and an empty file all give an empty block, so a caller
  // cannot tell them apart by the result.
  EXPECT_TRUE(readWholeFile(dir / "missing").empty());
  EXPECT_TRUE(readWholeFile("").empty());
  EXPECT_TRUE(readWholeFile(dir.text()).empty()) << "a folder reads as empty";
  EXPECT_TRUE(readWholeFile(dir / "empty").empty());
  EXPECT_EQ(readWholeFile(dir / "text"), bytes(std::string("\xEF\xBB\xBFhi\0x", 6)));

  EXPECT_FALSE(fileHasUtf8Bom(dir / "missing"));
  EXPECT_FALSE(fileHasUtf8Bom(dir / "empty"));
  // Two of the mark's three bytes are not a mark.
  EXPECT_FALSE(fileHasUtf8Bom(dir / "two"));
  EXPECT_TRUE(fileHasUtf8Bom(dir / "bom"));
  EXPECT_TRUE(fileHasUtf8Bom(dir / "text"));

  EXPECT_EQ(readFileStart(dir / "text", 4), bytes("\xEF\xBB\xBFh"));
  // The count is an upper bound: a shorter file gives what it has, without filling.
  EXPECT_EQ(readFileStart(dir / "two", 4), bytes("\xEF\xBB"));
  EXPECT_TRUE(readFileStart(dir / "missing", 4).empty());
}

// Reading never blocks and never allocates what a file only claims to hold.
TEST(ReadFiles, WhatIsNotAFileOrIsTooLargeReadsAsUnreadable) {
  ScratchFolder dir;
  // Opening a pipe for reading normally waits for a writer. There is none here, so a plain open
  // would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_TRUE(readWholeFile(dir / "fifo").empty());
  EXPECT_TRUE(readFileStart(dir / "fifo", 4).empty());
  EXPECT_FALSE(fileHasUtf8Bom(dir / "fifo"));

  // Sparse: 64 GiB that take no room on disk.
  const std::string sparse = dir / "sparse.xml";
  writeBytes(sparse, "\xEF\xBB\xBF<theme>");
  // The shift is done in off_t because 64 << 30 does not fit an int.
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{64} << 30), 0);
  EXPECT_TRUE(readWholeFile(sparse).empty());
  EXPECT_TRUE(readWholeFile(sparse, kPictureReadLimit).empty());
  EXPECT_TRUE(fileHasUtf8Bom(sparse)) << "the start of a large file is still read";

  // The limit of each kind, to the byte.
  const std::string edge = dir / "edge.xml";
  writeBytes(edge, "");
  ASSERT_EQ(::truncate(edge.c_str(), static_cast<off_t>(kXmlReadLimit)), 0);
  // Without a second argument the XML limit holds. A file of exactly that size is read whole; one
  // byte more gives nothing, not a shortened block.
  EXPECT_EQ(readWholeFile(edge).size(), kXmlReadLimit);
  ASSERT_EQ(::truncate(edge.c_str(), static_cast<off_t>(kXmlReadLimit) + 1), 0);
  EXPECT_TRUE(readWholeFile(edge).empty());
  EXPECT_EQ(readWholeFile(edge, kPictureReadLimit).size(), kXmlReadLimit + 1) << "a picture may be larger";
}

TEST(ReadFiles, ChinesePathsReachTheirFiles) {
  ScratchFolder dir;
  writeBytes(dir.path() / "\xE4\xB8\xBB\xE9\xA2\x98.txt", "x");  // 主题.txt on disk
  // The path is given in the system code page and the name on disk is UTF-8, so the file is found
  // only if the path is converted.
  EXPECT_EQ(readWholeFile(dir.text() + "/\xD6\xF7\xCC\xE2.txt"), bytes("x"));
}

TEST(WriteFiles, CreatesAndReplacesWhole) {
  ScratchFolder dir;
  const std::string file = dir / "a.xml";
  EXPECT_TRUE(writeWholeFile(file, bytes("first version")));
  EXPECT_TRUE(writeWholeFile(file, bytes("2nd")));
  EXPECT_EQ(readBytes(file), "2nd");
  // An empty block is a valid save that empties the file, not a refusal.
  EXPECT_TRUE(writeWholeFile(file, ByteBlock()));
  EXPECT_EQ(readBytes(file), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

// Themes often link a shared file into a project: the save goes to the file,
// and the link stays a link.
TEST(WriteFiles, ThroughALinkTheFileItNamesIsReplaced) {
  ScratchFolder dir;
  std::filesystem::create_directory(dir.path() / "shared");
  std::filesystem::create_directory(dir.path() / "project");
  const std::string file = dir / "shared/a.xml";
  const std::string link = dir / "project/a.xml";
  writeBytes(file, "first version");
  std::filesystem::create_symlink(file, link);
  EXPECT_TRUE(writeWholeFile(link, bytes("saved")));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // Both checks are needed: a rename onto the link's own path would replace the link and leave the
  // shared file as it was.
  EXPECT_EQ(readBytes(file), "saved");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "project"), {}), 1)
      << "nothing is written beside the link";
}

// A writer killed mid-save leaves its new file beside the target; the next save
// removes it, but never one that a live writer still holds.
TEST(WriteFiles, NewFilesOfKilledWritersGoWithTheNextSave) {
  ScratchFolder dir;
  const std::string file = dir / "a.xml";
  // The three names differ in what follows the last dash. AbC123 has six characters and no lock,
  // so it goes; live01 has six but is locked; toolong has seven and does not fit the pattern.
  writeBytes(dir / ".a.xml.new-AbC123", "left by a kill");
  writeBytes(dir / ".a.xml.new-live01", "being written");
  writeBytes(dir / ".a.xml.new-toolong", "not one of ours");
  const int held = ::open((dir / ".a.xml.new-live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // A flock belongs to the open file, not to the process, so this lock also holds against an open
  // made by the save in this same process.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_TRUE(writeWholeFile(file, bytes("saved")));
  EXPECT_FALSE(std::filesystem::exists(dir / ".a.xml.new-AbC123"));
  EXPECT_TRUE(std::filesystem::exists(dir / ".a.xml.new-live01"));
  EXPECT_TRUE(std::filesystem::exists(dir / ".a.xml.new-toolong"));
  ::close(held);
  EXPECT_EQ(readBytes(file), "saved");
}

// Each writer's clean-up looks for the new files of killed writers beside the
// target; the other writer's live one, just made or just finished, is never
// taken for one, so both saves succeed and the file is always one of them whole.
TEST(WriteFiles, TwoWritersOfOneFileBothEndWhole) {
  ScratchFolder dir;
  const std::string file = dir / "description.xml";
  // Different letters and lengths make a mixed or cut file match neither content.
  const ByteBlock first(20000, 'a'), second(30000, 'b');
  // Atomic because both threads count in it. The checks wait until after the joins.
  std::atomic<int> failures = 0;
  auto writer = [&](const ByteBlock& content) {
    for (int round = 0; round < 400; ++round)
      if (!writeWholeFile(file, content)) ++failures;
  };
  std::thread one(writer, std::cref(first)), two(writer, std::cref(second));
  one.join();
  two.join();
  EXPECT_EQ(failures, 0);
  const std::string kept = readBytes(file);
  EXPECT_TRUE(kept == std::string(first.begin(), first.end()) || kept == std::string(second.begin(), second.end()))
      << kept.size() << " bytes";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

TEST(WriteFiles, RefusalsChangeNothing) {
  ScratchFolder dir;
  EXPECT_FALSE(writeWholeFile("", bytes("x")));
  EXPECT_FALSE(writeWholeFile(dir / "no/such/folder.xml", bytes("x")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
  EXPECT_FALSE(writeWholeFile(dir.text(), bytes("x"))) << "a folder is not a file";

  const std::string locked = dir / "locked.xml";
  writeBytes(locked, "old");
  ::chmod(locked.c_str(), 0444);
  // There is no exception for root here: a file without write permission is refused even where the
  // system would allow the write.
  EXPECT_FALSE(writeWholeFile(locked, bytes("new")));
  EXPECT_EQ(readBytes(locked), "old");
}

TEST(WriteFiles, KeepsPermissionsOfTheReplacedFile) {
  ScratchFolder dir;
  const std::string file = dir / "kept.xml";
  writeBytes(file, "old");
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(writeWholeFile(file, bytes("new")));
  struct stat info {};
  ::stat(file.c_str(), &info);
  // The mask leaves out the file type, which st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Runs a save as an ordinary user: this process when it is one, else a child
// that has become "nobody". The result is whether the save reported success.
bool saveAsOrdinaryUser(const std::string& file, const std::string& contents) {
  // Root passes permission checks that an ordinary user would fail, so the tests of refusals could
  // not be run as root directly.
  if (::geteuid() != 0) return writeWholeFile(file, bytes(contents));
  pid_t child = ::fork();
  if (child == 0) {
    // The user is changed last, since without root's rights the groups could no longer be changed.
    // Failing here exits with 2, which the parent reads as a save that did not succeed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(writeWholeFile(file, bytes(contents)) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Directory order is not fixed, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteFiles, AnotherUsersFileIsNeverReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a file of another user needs root";
  // The child runs as another user and has to be able to reach the folder.
  ScratchFolder dir{test::ReachableByAnyUser{}};
  const std::filesystem::path folder = dir.path() / "shared";
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0777);  // anyone may create and rename here
  ::chmod(dir.path().c_str(), 0755);
  const std::string theirs = (folder / "theirs.xml").string();
  writeBytes(theirs, "not yours");
  ::chmod(theirs.c_str(), 0644);
  // The folder would let anyone rename a new file over this one, so the refusal has to come from
  // looking at the file itself: it belongs to root and its mode 0644 gives others no write.
  EXPECT_FALSE(saveAsOrdinaryUser(theirs, "replaced"));
  EXPECT_EQ(readBytes(theirs), "not yours");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"theirs.xml"});
}

// Where no new file can be renamed into place, the file is rewritten in place.
TEST(WriteFiles, HardLinksAndUnwritableFoldersAreWrittenInPlace) {
  ScratchFolder dir{test::ReachableByAnyUser{}};
  const std::filesystem::path folder = dir.path() / "folder";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "theme_values.xml").string();
  writeBytes(file, "a longer earlier content");
  ::chmod(file.c_str(), 0640);
  const std::string other = dir / "other-name.xml";
  // A second name for the same file. Renaming a new file over the first name would leave the
  // second with the old contents.
  ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
  struct stat before {};
  ::stat(file.c_str(), &before);
  ASSERT_TRUE(writeWholeFile(file, bytes("linked")));
  EXPECT_EQ(readBytes(other), "linked") << "every name of the file sees the save";
  struct stat after {};
  ::stat(file.c_str(), &after);
  // The same inode shows that the file was written in place and not replaced.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);

  ::unlink(other.c_str());
  // As root, the folder and the file are handed to the user the child becomes. The other name was
  // unlinked before, so the folder's 0555 is now the reason for writing in place.
  if (::geteuid() == 0) {
    ::chown(folder.c_str(), 65534, 65534);
    ::chown(file.c_str(), 65534, 65534);
    ::chmod(dir.path().c_str(), 0755);
  }
  ::chmod(file.c_str(), 0644);
  ::chmod(folder.c_str(), 0555);
  EXPECT_TRUE(saveAsOrdinaryUser(file, "in place"));
  EXPECT_EQ(readBytes(file), "in place");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"theme_values.xml"});
  ::chmod(file.c_str(), 0444);
  // With the file read-only as well, neither way is left and the save must fail.
  EXPECT_FALSE(saveAsOrdinaryUser(file, "read-only"));
  EXPECT_EQ(readBytes(file), "in place");
  ::chmod(folder.c_str(), 0755);
}

// The hook is a plain function and cannot capture the stage, so it is passed through this
// variable. Null makes no stage fail.
const char* failingStage = nullptr;
bool failAtChosenStage(const char* stage) { return failingStage && std::string(stage) == failingStage; }

TEST(WriteFiles, ASaveThatFailsPartWayLeavesTheOldFile) {
  ScratchFolder dir;
  const std::string file = dir / "theme_values.xml";
  setWriteFaultHookForTests(failAtChosenStage);
  for (const char* stage : {"write", "sync", "rename"}) {
    // Written anew for each stage, so one stage's outcome cannot hide that of the next.
    writeBytes(file, "earlier content");
    failingStage = stage;
    EXPECT_FALSE(writeWholeFile(file, bytes("new content"))) << stage;
    EXPECT_EQ(readBytes(file), "earlier content") << stage;
    // The one entry is the target: the new file is removed as well when the save fails after
    // making it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << stage;
  }
  failingStage = nullptr;
  // The hook outlives this test unless it is taken out, and later saves in the process would still
  // call it.
  setWriteFaultHookForTests(nullptr);
}

}  // namespace
}  // namespace quillora
