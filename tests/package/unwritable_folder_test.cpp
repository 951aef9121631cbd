// Unpacking and packing where the folder cannot be written: a read-only file
// system, which stops root too. They say so and leave what was there.
#include <gtest/gtest.h>

#include "package/pack.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "support/scratch.h"
#include "support/small_mount.h"
#include "zip/zip_writer.h"

namespace quillora {
namespace {

using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;

// Packs and unpacks against a small file system mounted inside a scratch folder, then checks the
// last status reported and the bytes left behind. Both tests keep one order: mount, write the
// earlier files, make the mount read-only, run. The earlier files must go in before the switch,
// and where mounting is refused the test is skipped. Statuses arrive through the context's
// setStatus callback; the unpack test gathers them in a vector that statusesOf lends to the run
// and then returns.
std::vector<Text> statusesOf(const std::function<void(std::vector<Text>&)>& run) {
  std::vector<Text> statuses;
  run(statuses);
  return statuses;
}

TEST(UnwritableFolder, UnpackIntoAReadOnlyProgramFolder) {
  ScratchFolder dir;
  writeBytes(dir.path() / "tree/description.xml", "<x><title>T</title></x>");
  const std::string package = dir / "Old.mtz";
  // The package lies beside the mount, not in it, so it stays readable and sound; the unpacking
  // can then fail only over its target folder.
  ASSERT_EQ(compressPath(dir / "tree", package), 1);

  test::SmallMount disk(dir.path() / "program");
  if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
  writeBytes(dir.path() / "program/themes/Old/description.xml", "mine");
  writeBytes(dir.path() / "program/themes/Old/notes.txt", "keep me");
  ASSERT_TRUE(disk.makeReadOnly());

  // Both answers must return 0 and keep the old files. Yes goes on to the themes folder that
  // cannot be made, no ends as cancelled by the user.
  for (bool answer : {true, false}) {
    AppState state;
    UnpackContext context;
    context.programFolder = dir / "program";
    context.askReplace = [answer](const Text&) { return answer; };
    const std::vector<Text> statuses = statusesOf([&](std::vector<Text>& out) {
      context.setStatus = [&out](const Text& s) { out.push_back(s); };
      EXPECT_EQ(unpackPackage(package, state, context), 0);
    });
    ASSERT_FALSE(statuses.empty());
    // The folder that cannot be made is named, not the sound package blamed.
    EXPECT_EQ(statuses.back(), answer ? "无法创建目录："_text + (dir / "program") + "/themes" : Text("用户取消"_text)) << answer;
    EXPECT_TRUE(state.projectFolder.empty());
    EXPECT_EQ(readBytes(dir.path() / "program/themes/Old/description.xml"), "mine");
    EXPECT_EQ(readBytes(dir.path() / "program/themes/Old/notes.txt"), "keep me");
  }
}

TEST(UnwritableFolder, PackIntoAReadOnlyFolderLeavesTheEarlierPackage) {
  ScratchFolder dir;
  writeBytes(dir.path() / "Red/description.xml", "<x><title>T</title></x>");
  writeBytes(dir.path() / "Red/framework-res/theme_values.xml", "<y/>");
  test::SmallMount disk(dir.path() / "out");
  if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
  writeBytes(dir.path() / "out/Red.mtz", "the package from yesterday");
  ASSERT_TRUE(disk.makeReadOnly());

  AppState state;
  state.projectFolder = dir / "Red";
  state.projectName = "Red";
  std::vector<Text> statuses;
  PackContext context;
  context.setStatus = [&statuses](const Text& s) { statuses.push_back(s); };
  packProject(dir / "out/Red.mtz", state, context);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "封包失败："_text + dir / "out/Red.mtz" + "：无法写入"_text);
  EXPECT_EQ(readBytes(dir.path() / "out/Red.mtz"), "the package from yesterday");
  // The recursive walk counts folders too: description.xml, framework-res and theme_values.xml
  // make 3, so a temporary file left in the project would make it 4.
  EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(dir.path() / "Red"), {}), 3)
      << "the project holds what it held";
}

}  // namespace
}  // namespace quillora
