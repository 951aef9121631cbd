/*
 * Checks which names count as style components and how a project folder's listing becomes
 * ComponentItems, each pairing the name on disk with a lower-cased shown name. The first test puts
 * names straight to the predicates; the others make real folders in scratch directories and read
 * them through test::componentFolders. Expected order comes from a separate readdir pass, so the
 * listing is compared with the disk and not with itself. The last tests cover links, a path built
 * from each of the two names, and a folder that does not exist.
 */
#include "styles/component_rule.h"

#include <gtest/gtest.h>
#include <dirent.h>

#include <filesystem>
#include <set>

#include "project/encoding.h"
#include "project/paths.h"
#include "styles/style_values_file.h"
#include "support/component_folders.h"
#include "support/path_text.h"
#include "support/scratch.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

TEST(ComponentRule, ExcludesDotsVersionControlAndResourceFoldersInAnyCase) {
  struct Case {
    const char* listed;
    bool component;
  };
  // The whole name is compared after lower-casing: "preView" is excluded as "preview", while
  // "wallpapers", "fonts " with its trailing space and ".github" differ from an excluded name and
  // stay components.
  const Case cases[] = {
      {".", false},         {"..", false},          {"temp", true},       {"Temp", true},
      {"TEMP", true},       {"boots", false},       {"FONTS", false},     {"Wallpaper", false},
      {"preView", false},   {"AudioEffect", false}, {"ringtones", false}, {"framework-res", true},
      {"Framework-Res", true}, {"wallpapers", true}, {"fonts ", true},    {".hidden", true},
      {".git", false},      {".svn", false},        {".hg", false},       {".github", true},
      {".gitignore", true}, {"git", true},          {".GIT", false},      {".Svn", false},
      {".hG", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    EXPECT_EQ(isStyleComponentName(c.listed), c.component);
  }
  EXPECT_TRUE(isResourceFolderName("wallpaper"));
  EXPECT_FALSE(isResourceFolderName("Wallpaper"));  // the caller lower-cases
}

// The folder's entries in the order readdir gives them, independent of the code under test.
std::vector<std::string> readdirOrder(const fs::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  while (dirent* entry = ::readdir(dir)) names.push_back(entry->d_name);
  ::closedir(dir);
  return names;
}

TEST(ComponentRule, ListsComponentFoldersInListingOrderKeepingTheListedName) {
  test::ScratchFolder project;
  // "temp" and "Temp" are two folders here, which takes a case-sensitive file system. Both are
  // expected, so entries whose shown names coincide must not be merged.
  for (const Text& folder :
       std::initializer_list<Text>{"Wallpaper", "FONTS", "boots", "temp", "Temp", "Framework-Res",
                                   "com.android.systemui", ".hidden", "中文Ab"_text, ".git", ".SVN", ".hg"})
    fs::create_directory(project.path() / toFsPath(folder).bytes());
  // Neither file is in the expected set: an entry has to be a folder as well as carry an allowed
  // name.
  test::writeBytes(project.path() / "description.xml", "<theme/>");
  test::writeBytes(project.path() / "com.miui.home", "a component archive, not yet a folder");

  // Names on disk are UTF-8; the names above are system-code-page texts.
  const std::set<std::string> components = {"temp", "Temp", "Framework-Res", "com.android.systemui", ".hidden",
                                            toFsPath("中文Ab"_text).bytes()};
  std::vector<std::string> expected;
  // readdir promises no sorted order, so the expected names are filtered from a real listing
  // instead of being written down in sequence.
  for (const std::string& name : readdirOrder(project.path()))
    if (components.count(name)) expected.push_back(name);

  std::vector<ComponentItem> listed = test::componentFolders(test::fsPath(project.path()));
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].listedName.bytes(), expected[i]);
    EXPECT_EQ(listed[i].shownName, textLower(fromFsName(FsPath(expected[i]))));
  }
  auto shown = [&](const std::string& listedName) {
    for (const auto& component : listed)
      if (component.listedName.bytes() == listedName) return component.shownName;
    return Text("(missing)");
  };
  EXPECT_EQ(shown("Temp"), "temp");
  EXPECT_EQ(shown("Framework-Res"), "framework-res");
  // Just the "A" changes; the bytes of the two Chinese characters must come through lower-casing
  // intact.
  EXPECT_EQ(shown(toFsPath("中文Ab"_text).bytes()), "中文ab"_text);
}

TEST(ComponentRule, SymbolicLinksToFoldersAreNotComponents) {
  test::ScratchFolder project;
  test::ScratchFolder outside;
  // The target is an existing folder, so a check that follows links would accept this entry; the
  // link itself has to be examined.
  fs::create_directory_symlink(outside.path(), project.path() / "com.android.phone");
  fs::create_directory(project.path() / "com.android.mms");
  std::vector<ComponentItem> listed = test::componentFolders(test::fsPath(project.path()));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].listedName, FsPath("com.android.mms"));
}

TEST(ComponentRule, PathsBuiltFromTheListedNameReachAMixedCaseFolder) {
  test::ScratchFolder project;
  test::writeBytes(project.path() / "Framework-Res" / "theme_values.xml", "\xEF\xBB\xBF<color name=\"a\">#fff</color>");
  std::vector<ComponentItem> listed = test::componentFolders(test::fsPath(project.path()));
  ASSERT_EQ(listed.size(), 1u);
  // The shown name gives a lower-cased path, which on a case-sensitive file system does not lead
  // to "Framework-Res". File access therefore goes through listedName, as in the next step.
  EXPECT_EQ(styleValuesPath(project.text(), listed[0].shownName), project.text() + "/framework-res/theme_values.xml");
  FsPath file = styleValuesFsPath(test::fsPath(project.path()), listed[0].listedName);
  EXPECT_TRUE(styleValuesFileExists(file));
  ASSERT_EQ(readStyleValuesFile(file).size(), 1u);
}

TEST(ComponentRule, AFolderThatCannotBeListedGivesNothing) {
  test::ScratchFolder scratch;
  // Nothing creates "gone", so opening it fails; callers get an empty list and no exception.
  EXPECT_TRUE(test::componentFolders(FsPath(scratch / "gone")).empty());
}

}  // namespace
}  // namespace quillora
