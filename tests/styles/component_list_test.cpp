/*
 * Builds small project folders and checks which components listComponentItems finds in them.
 * Folders, archives known by their first bytes, and night values become items of their own, but a
 * folder and an archive of one name make a single refused item. An item carries two names: the
 * name as listed on the disk, from which paths are built, and a lower-case one to show. The last
 * two tests need no folder at all; they hand ready-made items to the functions that give an item's
 * paths and to sortedByName.
 */
#include "styles/component_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "project/encoding.h"
#include "project/file_descriptor.h"
#include "project/file_replace.h"
#include "project/folder_lock.h"
#include "project/work_names.h"
#include "styles/theme_layouts.h"
#include "support/path_text.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::writeBytes;

// Keeps the order of the items, so a test can look at neighbours before it sorts the texts.
std::vector<Text> texts(const std::vector<ComponentItem>& items) {
  std::vector<Text> shown;
  for (const ComponentItem& item : items) shown.push_back(componentItemText(item));
  return shown;
}

// A theme repository's project: description and plugin files at the root,
// components as archives made by zip -r and as folders, one with night values.
TEST(ComponentList, ListsArchivesFoldersAndNightValuesAsTheyAreKept) {
  test::ScratchFolder project;
  const fs::path root = project.path();
  writeBytes(root / "description.xml", "<theme/>");
  writeBytes(root / "plugin_config.xml", "<config/>");
  // Begins with the letters PK, but the bytes after them are not those of a zip signature, so two
  // letters are not enough to make an archive.
  writeBytes(root / "notes.txt", "PK but no signature");
  writeBytes(root / "com.android.systemui/theme_values.xml", test::valuesFile(""));
  writeBytes(root / "com.android.systemui/nightmode/theme_values.xml", test::valuesFile(""));
  // Night pictures alone make the folder a component, but with no theme_values.xml under nightmode
  // it gets no night item.
  writeBytes(root / "com.miui.home/nightmode/res/drawable-xxhdpi/a.png", "only pictures at night");
  writeBytes(root / "wallpaper/default_wallpaper.jpg", "x");
  // Archives by their first bytes: a component, a resource and the description
  // never are one.
  for (const char* name : {"Framework-Res", "boots", "icons"}) {
    writeBytes(root / "made/theme_values.xml", test::valuesFile(""));
    ASSERT_TRUE(test::zipFolderAs(test::archiveMakers().front(), root / "made", root / name));
  }
  // copy_file without an overwrite option fails when its target exists, so the text file goes
  // first. The new description.xml has an archive's bytes and must still be left out of the list.
  fs::remove(root / "description.xml");
  fs::copy_file(root / "icons", root / "description.xml");
  fs::create_symlink(root / "icons", root / "lockscreen");  // a link is never a component

  const std::vector<ComponentItem> items = listComponentItems(test::fsPath(root));
  std::vector<Text> shown = texts(items);
  // The sorted copy checks which items there are, whatever their order; the unsorted one is kept
  // to check that the night item comes right after its folder.
  std::vector<Text> sorted = shown;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<Text>{"com.android.systemui", "com.android.systemui（夜间）"_text, "com.miui.home",
                                       "framework-res（压缩）"_text, "icons（压缩）"_text}));
  const auto day = std::find(shown.begin(), shown.end(), Text("com.android.systemui"));
  // Both parts are needed before day + 1 is read: the item has to be found, and it must not be the
  // last.
  ASSERT_TRUE(day != shown.end() && day + 1 != shown.end());
  EXPECT_EQ(*(day + 1), "com.android.systemui（夜间）"_text) << "night values right after their component";
  const auto archive = std::find_if(items.begin(), items.end(),
                                    [](const ComponentItem& item) { return item.shownName == "framework-res"; });
  ASSERT_NE(archive, items.end());
  EXPECT_EQ(archive->listedName, FsPath("Framework-Res")) << "reached by the name as listed";
}

// What a killed expansion or save left is the program's, not a component.
TEST(ComponentList, WorkFoldersAndFilesOfKilledRunsAreNoComponents) {
  test::ScratchFolder project;
  const fs::path root = project.path();
  writeBytes(root / "description.xml", "<theme/>");
  writeBytes(root / "com.android.systemui/theme_values.xml", test::valuesFile(""));
  writeBytes(root / "made/theme_values.xml", test::valuesFile(""));
  ASSERT_TRUE(test::zipFolderAs(test::archiveMakers().front(), root / "made", root / "Framework-Res"));
  fs::remove_all(root / "made");
  LockedFolder expanding = makeLockedFolder(test::fsPath(project.path()), FsPath(kExpandingPrefix));
  ASSERT_TRUE(expanding.held);
  // Values and a picture give the work folder all that a component has, so being empty cannot be
  // what keeps it out.
  writeBytes(test::diskPath(expanding.path) / "theme_values.xml", test::valuesFile(""));
  writeBytes(test::diskPath(expanding.path) / "res/drawable-xxhdpi/a.png", "a");
  Replacement saving;
  ASSERT_TRUE(beginReplacement(test::fsPath(root / "Framework-Res"), nullptr, saving));
  // These are the first four bytes of a zip file, so by its content the unfinished save would pass
  // for a second archive.
  ASSERT_TRUE(writeAll(saving.fd.get(), "PK\x03\x04", 4));
  // Hidden folders of the author's are components like any other.
  writeBytes(root / ".hidden/theme_values.xml", test::valuesFile(""));

  std::vector<Text> shown = texts(listComponentItems(test::fsPath(root)));
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<Text>{".hidden", "com.android.systemui", "framework-res（压缩）"_text}));
  // Abandoned after the listing and not before, as the work file has to exist while the project is
  // listed.
  abandonReplacement(saving);
}

TEST(ComponentList, AFolderAndAnArchiveOfOneNameGiveOneRefusedItem) {
  test::ScratchFolder project;
  const fs::path root = project.path();
  writeBytes(root / "Lockscreen/theme_values.xml", test::valuesFile(""));
  // The night values would be an item of their own beside a plain folder; in a clash they are
  // dropped along with it, so three candidates give one item.
  writeBytes(root / "Lockscreen/nightmode/theme_values.xml", test::valuesFile(""));
  writeBytes(root / "src/theme_values.xml", test::valuesFile(""));
  ASSERT_TRUE(test::zipFolderAs(test::archiveMakers().front(), root / "src", root / "lockscreen"));

  const std::vector<ComponentItem> items = listComponentItems(test::fsPath(root));
  ASSERT_EQ(texts(items), std::vector<Text>{"lockscreen（重名）"_text});
  EXPECT_EQ(items[0].kind, ComponentItemKind::Clash);
  // With neither a file to edit nor folders to search, a clash cannot be opened or saved by
  // mistake.
  EXPECT_EQ(componentValuesFile(test::fsPath(root), items[0]), std::nullopt);
  EXPECT_TRUE(componentPictureFolders(test::fsPath(root), items[0]).empty());
}

TEST(ComponentList, EachItemNamesTheFileItEditsAndWhereItsPicturesAre) {
  // No such folder is needed, as the paths are put together from the names alone. They use UI as
  // listed, not the ui that is shown.
  const FsPath project("/p");
  const ComponentItem day{ComponentItemKind::Folder, FsPath("UI"), "ui"};
  const ComponentItem night{ComponentItemKind::Night, FsPath("UI"), "ui"};
  const ComponentItem archive{ComponentItemKind::Archive, FsPath("UI"), "ui"};
  EXPECT_EQ(componentValuesFile(project, day), FsPath("/p/UI/theme_values.xml"));
  EXPECT_EQ(componentValuesFile(project, night), FsPath("/p/UI/nightmode/theme_values.xml"));
  EXPECT_EQ(componentValuesFile(project, archive), std::nullopt);
  EXPECT_EQ(componentPictureFolders(project, day), std::vector<FsPath>{FsPath("/p/UI")});
  // The order is the order of search: the night folder first, then the component's own for
  // pictures that have no night version.
  EXPECT_EQ(componentPictureFolders(project, night), (std::vector<FsPath>{FsPath("/p/UI/nightmode"), FsPath("/p/UI")}));
  EXPECT_TRUE(componentPictureFolders(project, archive).empty());
}

TEST(ComponentList, TheSelectorsOrderIsByNameWithoutLetterCaseCapitalsBeforeTheUnderscore) {
  using K = ComponentItemKind;
  std::vector<ComponentItem> listed;
  for (const auto& [kind, name] : std::vector<std::pair<K, const char*>>{{K::Folder, "com_z"},
                                                                         {K::Archive, "framework-res"},
                                                                         {K::Folder, "com.android.mms"},
                                                                         {K::Night, "com.android.mms"},
                                                                         {K::Folder, "Com.Android.Contacts"},
                                                                         {K::Folder, "com.android.Contacts2"},
                                                                         {K::Folder, "comb"}})
    listed.push_back({kind, FsPath(std::string(name)), textLower(name)});
  // Compared as capitals, the character after "com" decides: "." is 0x2E, "B" 0x42 and "_" 0x5F,
  // which gives com.android.mms, comb, com_z. Compared in lower case, "b" is 0x62 and com_z would
  // come before comb. Contacts stands before Contacts2 because it is the beginning of it.
  std::vector<std::string> order;
  for (const ComponentItem& item : sortedByName(listed))
    order.push_back(item.listedName.bytes() + (item.kind == K::Night ? " night" : ""));
  // "_" follows the letters, as names compared as capitals put it; a night item stays after its folder.
  EXPECT_EQ(order, std::vector<std::string>({"Com.Android.Contacts", "com.android.Contacts2", "com.android.mms",
                                             "com.android.mms night", "comb", "com_z", "framework-res"}));
}

}  // namespace
}  // namespace quillora
