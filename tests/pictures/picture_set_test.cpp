// Saving a component's picture edits into its folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "pictures/picture_set.h"
#include "support/path_text.h"
#include "support/scratch.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<const ByteBlock> content(const std::string& text) {
  return std::make_shared<const ByteBlock>(text.begin(), text.end());
}

int indexOf(const PictureSet& set, const FsPath& path) {
  for (std::size_t i = 0; i < set.items.size(); ++i)
    if (set.items[i].path == path) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> filesBelow(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), root).string());
  std::sort(found.begin(), found.end());
  return found;
}

TEST(PictureSetSave, DeletesRenamesSwapsReplacesAndAdds) {
  test::ScratchFolder scratch;
  const fs::path c = scratch.path() / "comp";
  test::writeBytes(c / "res/drawable-xxhdpi/a.png", "A");
  test::writeBytes(c / "res/drawable-xxhdpi/b.png", "B");
  test::writeBytes(c / "res/drawable-xxhdpi/gone.png", "G");
  test::writeBytes(c / "res/drawable-xxhdpi/old.png", "O");
  test::writeBytes(c / "res/drawable-xhdpi/kept.png", "K");
  PictureSet set = loadPictureSet(test::fsPath(c));
  ASSERT_EQ(set.items.size(), 5u);

  // a and b swap names; old is renamed and replaced; gone is deleted; one is
  // added into a night folder that does not exist yet.
  const int a = indexOf(set, FsPath("res/drawable-xxhdpi/a.png"));
  const int b = indexOf(set, FsPath("res/drawable-xxhdpi/b.png"));
  set.items[a].path = FsPath("res/drawable-xxhdpi/b.png");
  set.items[b].path = FsPath("res/drawable-xxhdpi/a.png");
  PictureItem& old = set.items[indexOf(set, FsPath("res/drawable-xxhdpi/old.png"))];
  old.path = FsPath("res/drawable-xxhdpi/new.png");
  old.content = content("N");
  set.items.erase(set.items.begin() + indexOf(set, FsPath("res/drawable-xxhdpi/gone.png")));
  set.items.push_back({FsPath(), FsPath("nightmode/res/drawable-xxhdpi/added.png"), 0, content("D")});
  // Renamed without new content, the old file moves as it is.
  const PictureSaveOutcome outcome = savePictureSet(set);
  ASSERT_TRUE(outcome.ok) << outcome.failed;
  EXPECT_EQ(filesBelow(c), (std::vector<std::string>{"nightmode/res/drawable-xxhdpi/added.png",
                                                     "res/drawable-xhdpi/kept.png", "res/drawable-xxhdpi/a.png",
                                                     "res/drawable-xxhdpi/b.png", "res/drawable-xxhdpi/new.png"}));
  EXPECT_EQ(test::readBytes(c / "res/drawable-xxhdpi/a.png"), "B");
  EXPECT_EQ(test::readBytes(c / "res/drawable-xxhdpi/b.png"), "A");
  EXPECT_EQ(test::readBytes(c / "res/drawable-xxhdpi/new.png"), "N");
  EXPECT_EQ(test::readBytes(c / "nightmode/res/drawable-xxhdpi/added.png"), "D");
  for (const PictureItem& item : set.items) {
    EXPECT_EQ(item.original, item.path);
    EXPECT_FALSE(item.content);
  }
  std::vector<FsPath> loaded = set.loaded;
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<FsPath>{FsPath("nightmode/res/drawable-xxhdpi/added.png"),
                                         FsPath("res/drawable-xhdpi/kept.png"), FsPath("res/drawable-xxhdpi/a.png"),
                                         FsPath("res/drawable-xxhdpi/b.png"), FsPath("res/drawable-xxhdpi/new.png")}));
  // A second save has nothing left to do.
  EXPECT_TRUE(savePictureSet(set).ok);
  EXPECT_EQ(filesBelow(c).size(), 5u);
}

// As an ordinary user (the unprivileged run): a folder that cannot be written
// keeps its pictures, the save says which one failed, and the edit stays
// pending for the next save.
TEST(PictureSetSave, AnUnwritableFolderFailsAndKeepsTheEdit) {
  test::ScratchFolder scratch;
  const fs::path c = scratch.path() / "comp";
  test::writeBytes(c / "res/drawable-xxhdpi/a.png", "A");
  PictureSet set = loadPictureSet(test::fsPath(c));
  set.items[0].content = content("new");
  ::chmod((c / "res/drawable-xxhdpi/a.png").c_str(), 0444);
  if (::geteuid() != 0) ::chmod((c / "res/drawable-xxhdpi").c_str(), 0555);
  const PictureSaveOutcome outcome = savePictureSet(set);
  ::chmod((c / "res/drawable-xxhdpi").c_str(), 0755);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.failed, FsPath("res/drawable-xxhdpi/a.png"));
  EXPECT_EQ(test::readBytes(c / "res/drawable-xxhdpi/a.png"), "A");
  ASSERT_TRUE(set.items[0].content);
  EXPECT_EQ(filesBelow(c), (std::vector<std::string>{"res/drawable-xxhdpi/a.png"})) << "no temporary file is left";
}

}  // namespace
}  // namespace quillora
