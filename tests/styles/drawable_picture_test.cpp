/*
 * Checks how a "@drawable/name" value is resolved to a file under a component's res folder. The
 * fixture builds a component in a scratch directory, and its find() turns the absolute result into
 * a path relative to that component. The tests set files against each other by folder density,
 * extension, letter case and file type, so each expected path shows which rule wins. Values of
 * another form, links and folders that cannot be read must yield no file of their own, and the
 * search goes on to the next candidate where there is one.
 */
#include "styles/drawable_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/path_text.h"
#include "support/scratch.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;
using test::writeBytes;

// The length is given because the text holds zero bytes; without it the string would end at the
// first one, after 8 of the 16 bytes.
const std::string kPngStart("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

class DrawablePictureTest : public ::testing::Test {
 protected:
  // A component as unpacked from a package: res/<folder>/<file>.
  fs::path component() const { return scratch.path() / "com.android.settings"; }
  void picture(const std::string& relative) const { writeBytes(component() / relative, kPngStart); }
  // Gives the path below the component: ".../com.android.settings/res/drawable/x.png" becomes
  // "res/drawable/x.png", the + 1 dropping the slash. The prefix is checked first, since cutting
  // by length alone would hide a result from elsewhere.
  std::optional<std::string> find(const std::string& value) const {
    std::optional<FsPath> found = findDrawablePicture(test::fsPath(component()), value);
    if (!found) return std::nullopt;
    EXPECT_TRUE(found->bytes().starts_with(component().string() + "/")) << *found;
    return found->bytes().substr(component().string().size() + 1);
  }

  // GoogleTest makes a new fixture for each test, so files never carry over. The component is a
  // subfolder, which leaves room beside it for folders outside.
  ScratchFolder scratch;
};

TEST_F(DrawablePictureTest, TheDensestFolderComesFirst) {
  // Density falls from xxxhdpi (640) through 400dpi, between xxhdpi (480) and xhdpi (320), to ldpi
  // (120); a folder without a density follows, then nodpi. At equal density the plain folder
  // precedes one with a further qualifier, as xhdpi before land-xhdpi.
  const char* const expectedOrder[] = {
      "res/drawable-xxxhdpi/x.png", "res/drawable-xxhdpi/x.png", "res/drawable-xxhdpi-v21/x.png",
      "res/drawable-400dpi/x.png",  "res/drawable-xhdpi/x.png",  "res/drawable-land-xhdpi/x.png",
      "res/drawable-hdpi/x.png",    "res/drawable-tvdpi/x.png",  "res/drawable-mdpi/x.png",
      "res/drawable-ldpi/x.png",    "res/drawable/x.png",        "res/drawable-nodpi/x.png",
  };
  for (const char* file : expectedOrder) picture(file);
  // These near misses stay in place throughout, so the final empty result shows that none of them
  // matches even when nothing better is left.
  picture("res/drawable-xxxhdpi/other.png");
  picture("res/drawables/x.png");
  picture("res/mipmap-xxxhdpi/x.png");
  picture("drawable-xxxhdpi/x.png");  // outside res
  // Removing each file found in turn walks down the whole order.
  for (const char* file : expectedOrder) {
    EXPECT_EQ(find("@drawable/x"), std::optional<std::string>(file));
    // The emptied folder remains, so later lookups must also pass over a dense folder that holds
    // no match.
    fs::remove(component() / file);
  }
  EXPECT_EQ(find("@drawable/x"), std::nullopt);
}

TEST_F(DrawablePictureTest, FileFormsAndLetterCase) {
  picture("res/drawable-xxhdpi/bar.jpg");
  picture("res/drawable-hdpi/bar.png");
  picture("res/drawable-xhdpi/frame.9.png");
  picture("res/drawable-xhdpi/photo.webp");
  picture("res/drawable-xhdpi/photo.gif");
  picture("res/drawable-xhdpi/both.jpg");
  picture("res/drawable-xhdpi/both.png");
  picture("res/drawable-xhdpi/Icon.PNG");
  // Two names that differ in letter case alone: an exact match has to win over the case-blind one,
  // whichever the listing gives first.
  picture("res/drawable-xhdpi/twice.png");
  picture("res/drawable-xhdpi/Twice.png");
  // The extension must end the name and be set off by a dot, so neither of these two answers to
  // "x".
  picture("res/drawable-xhdpi/x.png.bak");
  picture("res/drawable-xhdpi/xpng");
  EXPECT_EQ(find("@drawable/bar"), "res/drawable-xxhdpi/bar.jpg");  // density before the form
  EXPECT_EQ(find("@drawable/frame"), "res/drawable-xhdpi/frame.9.png");
  EXPECT_EQ(find("@drawable/photo"), "res/drawable-xhdpi/photo.gif");
  // Within one folder the form decides: png comes before jpg, and gif before webp above.
  EXPECT_EQ(find("@drawable/both"), "res/drawable-xhdpi/both.png");
  EXPECT_EQ(find("@drawable/icon"), "res/drawable-xhdpi/Icon.PNG");
  EXPECT_EQ(find("@drawable/twice"), "res/drawable-xhdpi/twice.png");
  EXPECT_EQ(find("@drawable/Twice"), "res/drawable-xhdpi/Twice.png");
  EXPECT_EQ(find("@drawable/x"), std::nullopt);

  // Letter case is ignored for the res and density folders too, and the result keeps the spelling
  // on disk. The function is called directly because find() is tied to component().
  fs::create_directories(scratch.path() / "upper");
  writeBytes(scratch.path() / "upper" / "Res" / "Drawable-XHDPI" / "x.png", kPngStart);
  EXPECT_EQ(findDrawablePicture(test::fsPath(scratch.path() / "upper"), "@drawable/x"),
            test::fsPath(scratch.path() / "upper" / "Res" / "Drawable-XHDPI" / "x.png"));
}

TEST_F(DrawablePictureTest, OtherValuesNameNoPicture) {
  picture("res/drawable-xhdpi/x.png");
  // A file with an empty stem, which "@drawable/" would find if an empty name were let through.
  picture("res/drawable-xhdpi/.png");
  for (const char* value : {"@android:drawable/x", "@*android:drawable/x", "@null", "#FFFFFF", "@color/x",
                            "@mipmap/x", "@drawable/", "@drawable/x/y", "@drawable/../drawable-xhdpi/x",
                            " @drawable/x", "@drawable/x ", "@Drawable/x", "drawable/x", "x", ""}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(find(value), std::nullopt);
  }
  EXPECT_EQ(find("@drawable/x"), "res/drawable-xhdpi/x.png");
  EXPECT_EQ(findDrawablePicture(test::fsPath(scratch.path() / "missing"), "@drawable/x"), std::nullopt);
}

TEST_F(DrawablePictureTest, LinksAreNeverFollowed) {
  const fs::path outside = scratch.path() / "outside";
  writeBytes(outside / "x.png", kPngStart);
  picture("res/drawable-hdpi/x.png");
  // Each folder denser than hdpi offers an entry that must be refused: a linked folder, a linked
  // file, and in xhdpi a directory named x.png beside a linked x.jpg. The regular file in hdpi is
  // what remains.
  fs::create_directories(component() / "res" / "drawable-xhdpi" / "x.png");  // a folder, not a file
  fs::create_directories(component() / "res" / "drawable-xxhdpi");
  fs::create_symlink(outside / "x.png", component() / "res" / "drawable-xxhdpi" / "x.png");
  fs::create_directory_symlink(outside, component() / "res" / "drawable-xxxhdpi");
  // This link points to a file inside the component, so being a link is enough to be refused,
  // wherever it leads.
  fs::create_symlink(component() / "res" / "drawable-hdpi" / "x.png", component() / "res" / "drawable-xhdpi" / "x.jpg");
  EXPECT_EQ(find("@drawable/x"), "res/drawable-hdpi/x.png");

  // A res folder that is a link leads nowhere, even when it points inside.
  const fs::path linked = scratch.path() / "linked";
  fs::create_directories(linked);
  fs::create_directory_symlink(component() / "res", linked / "res");
  EXPECT_EQ(findDrawablePicture(test::fsPath(linked), "@drawable/x"), std::nullopt);
}

TEST_F(DrawablePictureTest, AnUnreadableFolderIsPassedOver) {
  picture("res/drawable-xxxhdpi/x.png");
  picture("res/drawable-xxhdpi/x.png");
  fs::permissions(component() / "res" / "drawable-xxxhdpi", fs::perms::none);
  // The superuser reads it anyway; anyone else gets the next folder.
  EXPECT_EQ(find("@drawable/x"), ::geteuid() == 0 ? "res/drawable-xxxhdpi/x.png" : "res/drawable-xxhdpi/x.png");
  // Restores access so that the folder can be listed and emptied again when the scratch directory
  // is cleared.
  fs::permissions(component() / "res" / "drawable-xxxhdpi", fs::perms::owner_all);
}

}  // namespace
}  // namespace quillora
