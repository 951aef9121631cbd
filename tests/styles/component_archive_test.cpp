/*
 * Runs expandComponentArchive on project folders on the disk and compares the whole tree with what
 * should be there. A run that succeeds puts a folder of the archive's own name in the archive's
 * place; one that is refused or cannot start leaves the tree as it was. Work folders of earlier
 * runs are told apart by whether their descriptor is still held, so the tests make them with
 * makeLockedFolder and let go of that descriptor to play a run that has ended.
 */
#include "styles/component_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "project/encoding.h"
#include "project/folder_lock.h"
#include "project/work_names.h"
#include "styles/theme_layouts.h"
#include "support/path_text.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::Tree;
using test::writeBytes;

// A component as themes carry it, night values and pictures included.
Tree componentTree() {
  // Folders are entries too, with a trailing slash and no content, because the trees are compared
  // whole. The two a.png files differ in size and bytes, so a day picture unpacked in the night
  // one's place would show.
  return {{"theme_values.xml", test::valuesFile("<color name=\"a\">#fff</color>\n")},
          {"res/", ""},
          {"res/drawable-xxhdpi/", ""},
          {"res/drawable-xxhdpi/a.png", test::randomBytes(3000, 1)},
          {"nightmode/", ""},
          {"nightmode/theme_values.xml", test::valuesFile("<color name=\"a\">#000</color>\n")},
          {"nightmode/res/", ""},
          {"nightmode/res/drawable-xxhdpi/", ""},
          {"nightmode/res/drawable-xxhdpi/a.png", test::randomBytes(2000, 2)}};
}

TEST(ComponentArchive, AnArchiveFromEachToolBecomesAFolderOfItsNameInItsPlace) {
  for (const test::ArchiveMaker& maker : test::archiveMakers()) {
    SCOPED_TRACE(maker.label);
    // A missing program ends just its own round; GTEST_SKIP would leave the test and the remaining
    // makers untried.
    if (!test::haveProgram(maker.program)) {
      std::cout << "skipped, not installed: " << maker.program << "\n";
      continue;
    }
    test::ScratchFolder project;
    const fs::path root = project.path();
    writeBytes(root / "description.xml", "<theme/>");
    test::writeTree(root / "made", componentTree());
    ASSERT_TRUE(test::zipFolderAs(maker, root / "made", root / "Framework-Res"));

    const ExpandOutcome outcome = expandComponentArchive(root.string(), FsPath("Framework-Res"));
    EXPECT_EQ(outcome.end, ExpandEnd::Done) << expandFailureText("framework-res", outcome);
    // An extra file, a lost picture or a folder name turned to lower case fails this comparison,
    // and so would a made folder still lying beside the archive.
    EXPECT_EQ(test::treeOf(root), test::merged(test::below("Framework-Res", componentTree()),
                                               {{"description.xml", "<theme/>"}}))
        << "the archive gone, nothing of the work left";
  }
}

TEST(ComponentArchive, WhatTheReaderRefusesLeavesTheProjectAsItWas) {
  using test::fileEntry;
  // The entry keeps its data but declares another checksum. It follows a whole theme_values.xml,
  // so the case also shows that nothing unpacked before the damage is kept.
  test::EntrySpec wrongCrc = fileEntry("res/b.png", test::noise(5000, 3));
  wrongCrc.crc = 0x12345678u;
  struct Case {
    const char* label;
    std::string archive;
    ExpandEnd end;
    ExtractEnd reader;
    Text said;
  } cases[] = {
      {"a name climbing out", test::buildArchive({fileEntry("theme_values.xml", "x"), fileEntry("../evil", "y")}),
       ExpandEnd::Refused, ExtractEnd::UnsafeName, "展开ui失败：不安全的文件名（../evil）。压缩包保持原样。"_text},
      {"damaged data after a whole entry", test::buildArchive({fileEntry("theme_values.xml", "x"), wrongCrc}),
       ExpandEnd::Refused, ExtractEnd::DataError, "展开ui失败：数据校验错误（res/b.png）。压缩包保持原样。"_text},
      {"no longer an archive", "<theme_values/>", ExpandEnd::NotArchive, ExtractEnd::Done,
       "展开ui失败：文件已不存在或不是压缩包。压缩包保持原样。"_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::ScratchFolder project;
    writeBytes(project.path() / "UI", c.archive);
    const Tree before = test::treeOf(project.path());
    const ExpandOutcome outcome = expandComponentArchive(project.text(), FsPath("UI"));
    EXPECT_EQ(outcome.end, c.end);
    // For NotArchive the table's Done is a mere filler, so the reader's own end is compared for
    // Refused alone.
    if (c.end == ExpandEnd::Refused) {
      EXPECT_EQ(outcome.reader.end, c.reader);
    }
    EXPECT_EQ(expandFailureText("ui", outcome), c.said);
    EXPECT_EQ(test::treeOf(project.path()), before);
  }
}

// A killed expansion leaves its hidden folder in the project; the next
// expansion removes it, but never the folder of one still running.
TEST(ComponentArchive, TheNextExpansionRemovesWhatAKilledOneLeft) {
  test::ScratchFolder project;
  const fs::path root = project.path();
  writeBytes(root / "description.xml", "<theme/>");
  // Two archives, because each successful expansion below uses one up.
  for (const char* name : {"UI", "lockscreen"})
    writeBytes(root / name, test::buildArchive({test::fileEntry("theme_values.xml", "x")}));
  LockedFolder killed = makeLockedFolder(test::fsPath(project.path()), FsPath(kExpandingPrefix));
  LockedFolder running = makeLockedFolder(test::fsPath(project.path()), FsPath(kExpandingPrefix));
  ASSERT_TRUE(killed.held && running.held);
  test::writeTree(test::diskPath(killed.path), componentTree());
  // Giving up the descriptor is what the end of a process would do; the folder stays on the disk
  // with its files, so the removal has to manage a folder that is not empty.
  killed.held = UniqueFd();

  EXPECT_EQ(expandComponentArchive(project.text(), FsPath("UI")).end, ExpandEnd::Done);
  EXPECT_FALSE(fs::exists(test::diskPath(killed.path)));
  EXPECT_TRUE(fs::is_directory(test::diskPath(running.path)));
  running.held = UniqueFd();
  EXPECT_EQ(expandComponentArchive(project.text(), FsPath("lockscreen")).end, ExpandEnd::Done);
  EXPECT_EQ(test::treeOf(root), (Tree{{"description.xml", "<theme/>"},
                                      {"UI/", ""},
                                      {"UI/theme_values.xml", "x"},
                                      {"lockscreen/", ""},
                                      {"lockscreen/theme_values.xml", "x"}}))
      << "once its run has ended, the other folder goes too";
}

TEST(ComponentArchive, AProjectTheUserMayNotWriteKeepsItsArchive) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser; the unprivileged run checks this";
  test::ScratchFolder project;
  writeBytes(project.path() / "UI", test::buildArchive({test::fileEntry("theme_values.xml", "x")}));
  const Tree before = test::treeOf(project.path());
  // Read and execute still let the run find and open the archive, but without write nothing can be
  // created beside it, hence CannotStage.
  fs::permissions(project.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const ExpandOutcome outcome = expandComponentArchive(project.text(), FsPath("UI"));
  // Write permission comes back before the checks, since the folder cannot be emptied without it.
  fs::permissions(project.path(), fs::perms::owner_all);
  EXPECT_EQ(outcome.end, ExpandEnd::CannotStage);
  EXPECT_EQ(test::treeOf(project.path()), before);
}

}  // namespace
}  // namespace quillora
