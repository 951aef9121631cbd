/*
 * Checks the steps taken at start: setting the preview size, linking the unpacking tool, finding
 * the editor and clearing up after interrupted unpacks. The results are read from the AppState
 * passed in and from a scratch folder in the place of the program's own. Tool and editor are given
 * as paths, so a test can also name ones that do not exist.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "package/unpack.h"
#include "support/scratch.h"

namespace quillora {
namespace {

using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;

TEST(Startup, StepsSetThePreviewSizeLinkTheToolAndFindTheEditor) {
  ScratchFolder dir;
  writeBytes(dir.path() / "tool", "#!/bin/sh\n");
  writeBytes(dir.path() / "editor", "");
  AppState state;
  runStartupSteps(state, dir.text(), dir / "tool", dir / "editor");
  EXPECT_EQ(state.previewWidth, 480);
  EXPECT_EQ(state.previewHeight, 800);
  EXPECT_EQ(state.editorProgram, dir / "editor");
  EXPECT_TRUE(state.projectFolder.empty());
  EXPECT_TRUE(state.projectName.empty());
  ASSERT_TRUE(std::filesystem::is_symlink(dir.path() / "unzip"));
  EXPECT_EQ(std::filesystem::read_symlink(dir.path() / "unzip"), dir.path() / "tool");
  // Starting does not create the themes folder.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "themes"));
}

// Whatever already bears the name unzip stays, be it a file or a folder.
TEST(Startup, AnExistingToolEntryIsNeverTouched) {
  ScratchFolder dir;
  writeBytes(dir.path() / "tool", "x");
  writeBytes(dir.path() / "unzip", "someone's own file");
  deployExtractor(dir.text(), dir / "tool");
  EXPECT_EQ(readBytes(dir.path() / "unzip"), "someone's own file");

  ScratchFolder other;
  std::filesystem::create_directory(other.path() / "unzip");
  deployExtractor(other.text(), dir / "tool");
  EXPECT_TRUE(std::filesystem::is_directory(other.path() / "unzip"));
}

TEST(Startup, NoToolAndNoEditorLeaveNothingBehind) {
  ScratchFolder dir;
  AppState state;
  // A path from before must be cleared, not kept, when no editor is found.
  state.editorProgram = "stale";
  runStartupSteps(state, dir.text(), dir / "no-tool", dir / "no-editor");
  EXPECT_TRUE(state.editorProgram.empty());
  // symlink_status does not follow links, so a link pointing at the absent tool would be noticed
  // too.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "unzip")));
}

// What killed unpacks left is cleaned up before the first unpack can be asked for.
TEST(Startup, LeftoversOfInterruptedUnpacksGoAtStart) {
  ScratchFolder dir;
  writeBytes(dir.path() / "themes/.unpacking/description.xml", "half");
  // There is no themes/Red beside it, so this set-aside copy is the only one and has to be moved
  // back, not deleted.
  writeBytes(dir.path() / "themes/.replaced-Red/description.xml", "the old Red");
  writeBytes(dir.path() / "themes/Blue/description.xml", "Blue");
  AppState state;
  runStartupSteps(state, dir.text(), dir / "no-tool", dir / "no-editor");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "themes/.unpacking"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "themes/.replaced-Red"));
  EXPECT_EQ(readBytes(dir.path() / "themes/Red/description.xml"), "the old Red");
  EXPECT_EQ(readBytes(dir.path() / "themes/Blue/description.xml"), "Blue");
}

TEST(Startup, ProgramFolderIsTheExecutablesFolder) {
  const Text folder = currentProgramFolder();
  EXPECT_EQ(folder, std::filesystem::canonical("/proc/self/exe").parent_path().string());
  EXPECT_EQ(themesFolder("/opt/q"), "/opt/q/themes");
}

}  // namespace
}  // namespace quillora
