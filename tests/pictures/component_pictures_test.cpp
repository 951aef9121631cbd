// Listing a component's pictures and the folders they are shown under.
#include <gtest/gtest.h>

#include <filesystem>

#include "pictures/component_pictures.h"
#include "support/path_text.h"
#include "support/scratch.h"

namespace quillora {
namespace {

// Checks which files under a component are listed as pictures, and how their folders and names
// turn into what is shown. The listing test builds a real tree in a scratch folder, since links,
// sizes and missing folders need a disk; the other two work on path text alone. Folder labels are
// tested in both directions, because a label chosen for a picture has to lead back to the folder
// it stands for.
TEST(ComponentPictures, EveryPictureBelowTheComponentSortedByPath) {
  test::ScratchFolder scratch;
  const std::filesystem::path c = scratch.path() / "com.android.systemui";
  test::writeBytes(c / "res/drawable-xxhdpi/b.png", "12345");
  test::writeBytes(c / "res/drawable-xxhdpi/a.9.PNG", "1");
  test::writeBytes(c / "res/drawable-xhdpi/icon.webp", "12");
  test::writeBytes(c / "res/drawable/old.jpg", "123");
  test::writeBytes(c / "nightmode/res/drawable-xxhdpi/b.png", "1234");
  test::writeBytes(c / "advance/lock.jpeg", "1");
  test::writeBytes(c / "theme_values.xml", "<x/>");
  test::writeBytes(c / "res/drawable-xxhdpi/notes.txt", "x");
  test::writeBytes(c / "res/drawable-xxhdpi/.png", "x");  // an extension alone names no picture
  // A folder without pictures adds nothing to the list.
  std::filesystem::create_directories(c / "res/drawable-hdpi");
  std::filesystem::create_directories(scratch.path() / "outside");
  test::writeBytes(scratch.path() / "outside/far.png", "x");
  // Both links lead to a real picture outside the component. Neither may be listed, so a linked
  // folder is not entered and a linked file is not taken.
  std::filesystem::create_directory_symlink(scratch.path() / "outside", c / "res/linked");
  std::filesystem::create_symlink(scratch.path() / "outside/far.png", c / "res/drawable-xxhdpi/link.png");

  std::vector<std::pair<std::string, std::uint64_t>> listed;
  for (const ComponentPicture& p : listComponentPictures(test::fsPath(c)))
    listed.push_back({p.relativePath.bytes(), p.fileSize});
  // The order compares whole paths byte by byte: '-' comes before '/', so res/drawable-xxhdpi
  // precedes res/drawable. Each size is the number of bytes written above, 5 for "12345".
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::uint64_t>>{{"advance/lock.jpeg", 1},
                                                                        {"nightmode/res/drawable-xxhdpi/b.png", 4},
                                                                        {"res/drawable-xhdpi/icon.webp", 2},
                                                                        {"res/drawable-xxhdpi/a.9.PNG", 1},
                                                                        {"res/drawable-xxhdpi/b.png", 5},
                                                                        {"res/drawable/old.jpg", 3}}));
  // A missing folder gives an empty list rather than an error.
  EXPECT_TRUE(listComponentPictures(test::fsPath(scratch.path() / "missing")).empty());
}

TEST(ComponentPictures, FolderLabelsAndBack) {
  struct Case {
    const char* folder;
    const char* label;
  };
  // Only a last folder named drawable, alone or followed by '-', is shortened, in either case of
  // letters. A folder below it, or a name such as drawablefoo, keeps its full path, and the
  // component's own folder shows as "/".
  for (const Case& c : std::vector<Case>{{"res/drawable-xxhdpi", "xxhdpi"},
                                         {"res/drawable-xxhdpi-v21", "xxhdpi-v21"},
                                         {"nightmode/res/drawable-xxhdpi", "nightmode/xxhdpi"},
                                         {"res/drawable", "drawable"},
                                         {"nightmode/res/drawable", "nightmode/drawable"},
                                         {"res/Drawable-hdpi", "hdpi"},
                                         {"res/drawable-xxhdpi/more", "res/drawable-xxhdpi/more"},
                                         {"res/drawablefoo", "res/drawablefoo"},
                                         {"advance", "advance"},
                                         {"", "/"}}) {
    EXPECT_EQ(pictureFolderLabel(FsPath(std::string(c.folder))), c.label) << c.folder;
  }
  EXPECT_EQ(drawableFolderFor("xxhdpi"), FsPath("res/drawable-xxhdpi"));
  EXPECT_EQ(drawableFolderFor("nightmode/hdpi"), FsPath("nightmode/res/drawable-hdpi"));
  EXPECT_EQ(drawableFolderFor("drawable"), FsPath("res/drawable"));
  // There and back: nightmode/xxhdpi becomes nightmode/res/drawable-xxhdpi, whose label is
  // nightmode/xxhdpi again.
  EXPECT_EQ(pictureFolderLabel(FsPath(drawableFolderFor("nightmode/xxhdpi"))), "nightmode/xxhdpi");
}

TEST(ComponentPictures, DrawableNamesAndPathParts) {
  // The .9 mark goes with the extension, in capitals too, but any other dot stays: a.b.png gives
  // a.b.
  EXPECT_EQ(drawableNameOf(FsPath("bg.9.png")), "bg");
  EXPECT_EQ(drawableNameOf(FsPath("BG.9.PNG")), "BG");
  EXPECT_EQ(drawableNameOf(FsPath("icon.webp")), "icon");
  EXPECT_EQ(drawableNameOf(FsPath("a.b.png")), "a.b");
  EXPECT_EQ(FsPath("res/drawable-xxhdpi/a.png").parent(), FsPath("res/drawable-xxhdpi"));
  // A bare file name has the empty path as its parent, the one labelled "/" above.
  EXPECT_EQ(FsPath("a.png").parent(), FsPath());
  EXPECT_EQ(FsPath("res/drawable-xxhdpi/a.png").name(), FsPath("a.png"));
}

}  // namespace
}  // namespace quillora
