/*
 * Checks how folders and files of a theme project are sorted into parts of a package. The first
 * test builds one folder per case on disk and puts the same yes-or-no question to two package
 * functions and to the style list, so the three cannot drift apart. The second plans a whole
 * project root and compares the listed name, packed name and kind of each part. Both work on
 * scratch folders filled by writeTree.
 */
#include "package/package_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "styles/component_list.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "zip/zip_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::buildArchive;
using test::fileEntry;
using test::Tree;
using test::writeTree;

// The folders of real packages: components hold values, res/, nightmode/ or
// loose files somewhere below; widget folders hold packages only.
TEST(PackageLayout, AFolderIsAComponentUnlessItHoldsPackagesOnly) {
  // A real ZIP, so that cases can tell recognition by content from recognition by name: "clock"
  // holds these bytes without a suffix, while "clock_2x4.mtz" holds plain text.
  const std::string archive = buildArchive({fileEntry("manifest.xml", "<Widget/>")});
  struct Case {
    const char* what;
    Tree tree;
    bool component;
  };
  const Case cases[] = {
      {"theme values only", {{"theme_values.xml", "<v/>"}}, true},
      {"theme values beside widget packages", {{"theme_values.xml", "<v/>"}, {"a.mtz", archive}}, true},
      {"an empty res folder", {{"res/", ""}}, true},
      {"a res folder beside packages", {{"res/", ""}, {"x.mrc", archive}}, true},
      {"a res folder in other letters beside packages", {{"RES/", ""}, {"x.mrc", archive}}, true},
      {"night values only", {{"nightmode/theme_values.xml", "<v/>"}}, true},
      {"loose files deeper down (a lock screen)", {{"advance/manifest.xml", "<Lockscreen/>"}}, true},
      {"a loose file beside packages", {{"x.mtz", archive}, {"notes.txt", "n"}}, true},
      {"nothing at all (a component not yet filled)", {}, true},
      {"empty folders only", {{"a/", ""}, {"a/b/", ""}}, true},
      {"widget packages by name", {{"clock_2x4.mtz", "any bytes"}, {"y.MRC", "any"}, {"z.Zip", "any"}}, false},
      {"ZIP archives without a package's name", {{"clock", archive}, {"empty", buildArchive({})}}, false},
      {"packages in sub-folders", {{"clock/clock_2x4.mtz", archive}, {"weather/", ""}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder project;
    // writeTree creates the root even for an empty tree, so the case with nothing in it tests an
    // existing empty folder and not a missing one.
    writeTree(project.path() / "folder", c.tree);
    EXPECT_EQ(holdsStyleComponent(FsPath(project / "folder")), c.component);
    EXPECT_EQ(packsAsComponent(test::fsPath(project.path()), FsPath("folder")), c.component);
    const std::vector<ComponentItem> items = listComponentItems(test::fsPath(project.path()));
    // The project holds just this one folder, so the count of Folder items is 1 for a component
    // and 0 for a folder of packages.
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const ComponentItem& item) { return item.kind == ComponentItemKind::Folder; }),
              c.component ? 1 : 0)
        << "the selector lists what packing zips";
  }
}

TEST(PackageLayout, RootPartsKeepFileNamesAndLowerFolderNames) {
  test::ScratchFolder project;
  writeTree(project.path(), {{"description.xml", "<theme/>"},
                             {"Plugin_Config.xml", "<plugin/>"},
                             {"framework-res", buildArchive({fileEntry("theme_values.xml", "<v/>")})},
                             {"Wallpaper/a.jpg", "a"},
                             {"Gadgets/x.mtz", "x"},
                             {"Com.Android.Contacts/theme_values.xml", "<v/>"},
                             {"Wallpaper.zip/b.png", "a folder that only looks like an archive"},
                             {".Git/config", "c"}});
  // Creating a link does not need its target to exist. Neither linked.txt nor .Git appears in the
  // expected parts, so both must be left out of the plan without being reported as clashing.
  fs::create_symlink("/etc/hostname", project.path() / "linked.txt");
  const PackageRoot root = planPackageRoot(test::fsPath(project.path()));
  ASSERT_TRUE(root.listed);
  EXPECT_TRUE(root.clashing.empty());
  std::map<std::string, std::pair<std::string, PartKind>> parts;
  // Keying by listed name makes the comparison independent of the order in which the folder was
  // read.
  for (const PackagePart& part : root.parts) parts[part.listedName.bytes()] = {part.packedName.bytes(), part.kind};
  EXPECT_EQ(parts, (std::map<std::string, std::pair<std::string, PartKind>>{
                       {"description.xml", {"description.xml", PartKind::File}},
                       {"Plugin_Config.xml", {"Plugin_Config.xml", PartKind::File}},
                       {"framework-res", {"framework-res", PartKind::File}},
                       {"Wallpaper", {"wallpaper", PartKind::Folder}},
                       {"Gadgets", {"gadgets", PartKind::Folder}},
                       {"Com.Android.Contacts", {"com.android.contacts", PartKind::Component}},
                       {"Wallpaper.zip", {"wallpaper.zip", PartKind::Component}},
                   }));
  // The folder was never created: listed tells a root that could not be read from one that was
  // read.
  EXPECT_FALSE(planPackageRoot(FsPath(project / "gone")).listed);
}

}  // namespace
}  // namespace quillora
