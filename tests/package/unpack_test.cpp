#include "package/unpack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "project/encoding.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "support/small_mount.h"
#include "zip/zip_reader.h"
#include "zip/zip_test_support.h"
#include "zip/zip_writer.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::below;
using test::buildArchive;
using test::merged;
using test::readBytes;
using test::ScratchFolder;
using test::Tree;
using test::treeOf;
using test::writeBytes;
using test::writeTree;

using test::text;

const Tree kContacts = {{"theme_values.xml", "<MIUI_Theme_Values/>"}, {"res/", ""}, {"res/a.png", "\x89PNG a"}};
const Tree kIcons = {{"icon.png", "\x89PNG icon"}};

// The program's folder with its tool link, a downloads folder, and what one
// unpack reported.
struct Unpacking {
  ScratchFolder dir;
  fs::path program = dir.path() / "prog";
  fs::path themes = program / "themes";
  fs::path downloads = dir.path() / "dl";
  std::vector<Text> statuses, questions;
  std::deque<bool> answers;
  bool withCallbacks = true;
  std::function<bool()> cancel;
  AppState state{"/old/project", "Old", "", 480, 800, 0};

  Unpacking() {
    test::makeProgramFolder(program);
    fs::create_directories(downloads);
  }

  int unpack(const Text& package) {
    UnpackContext context;
    context.programFolder = text(program);
    if (withCallbacks) {
      context.setStatus = [this](const Text& status) { statuses.push_back(status); };
      context.askReplace = [this](const Text& question) {
        questions.push_back(question);
        bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes;
      };
    }
    context.cancelRequested = cancel;
    return unpackPackage(package, state, context);
  }

  // An archive of the tree, written by our own writer, at the given path.
  void archive(const Tree& tree, const fs::path& at) {
    const fs::path source = dir.path() / ("src-" + at.filename().string());
    writeTree(source, tree);
    fs::create_directories(at.parent_path());
    ASSERT_EQ(compressPath(text(source), text(at)), 1);
    fs::remove_all(source);
  }

  // A package with every kind of root entry; returns the project it must give.
  Tree richPackage(const fs::path& at) {
    const fs::path root = dir.path() / "package-root";
    writeTree(root, {{"description.xml", "<theme><title>Red</title></theme>"},
                     {"wallpaper/default_wallpaper.jpg", "\xFF\xD8\xFF wallpaper"},
                     {"boots/bootanimation.zip", buildArchive({{"part0/1.png", "x"}})},
                     {"notes.txt", "just notes"},
                     {"ab", "PK"},
                     {"com.android.contactstmp.zip", "not an archive"}});
    archive(kContacts, root / "com.android.contacts");
    archive(kIcons, root / "icons.zip");
    fs::create_directories(dir.path() / "empty");
    EXPECT_EQ(compressPath(text(dir.path() / "empty"), text(root / "framework-res")), 1);
    Tree project = treeOf(root);
    EXPECT_EQ(project["framework-res"].size(), 22u);
    archive(treeOf(root), at);
    fs::remove_all(root);
    project.erase("com.android.contacts");
    project.erase("icons.zip");
    return merged(merged(project, below("com.android.contacts", kContacts)), below("icons.zip", kIcons));
  }
};

std::set<Text> rootFileNames(const Tree& tree) {
  std::set<Text> names;
  for (const auto& [name, data] : tree)
    if (name.find('/') == std::string::npos) names.insert(name);
  return names;
}

TEST(UnpackPackage, ExpandsRootArchivesAndKeepsEverythingElse) {
  struct Case {
    std::string fileOnDisk;  // UTF-8
    std::string projectOnDisk;
  };
  for (const Case& c : {Case{"Red.mtz", "Red"}, Case{"my.theme.mtz", "my.theme"},
                        Case{"\xE7\xBA\xA2\xE8\x89\xB2.mtz", "\xE7\xBA\xA2\xE8\x89\xB2"}}) {
    SCOPED_TRACE(c.fileOnDisk);
    Unpacking u;
    const Tree expected = u.richPackage(u.downloads / c.fileOnDisk);
    const Text name = textFromUtf8(c.projectOnDisk);

    ASSERT_EQ(u.unpack(text(u.downloads / c.fileOnDisk)), 1);
    EXPECT_EQ(treeOf(u.themes / c.projectOnDisk), expected);
    EXPECT_EQ(treeOf(u.themes).size(), expected.size() + 1) << "nothing else in the themes folder";
    EXPECT_EQ(u.state.projectFolder, text(u.themes) + "/" + name);
    EXPECT_EQ(u.state.projectName, name);
    EXPECT_EQ(u.state.previewWidth, 480) << "only the project changes";
    EXPECT_TRUE(u.questions.empty());

    ASSERT_GE(u.statuses.size(), 2u);
    EXPECT_EQ(u.statuses[0], "创建目录..."_text);
    EXPECT_EQ(u.statuses[1], "正在解压"_text + name + ".mtz");
    std::set<Text> visited;
    for (std::size_t i = 2; i < u.statuses.size(); ++i) {
      ASSERT_EQ(u.statuses[i].rfind("解压缩"_text, 0), 0u) << u.statuses[i];
      visited.insert(u.statuses[i].substr(Text("解压缩"_text).size()));
    }
    std::set<Text> rootFiles = rootFileNames(treeOf(u.themes / c.projectOnDisk));
    rootFiles.insert("com.android.contacts");
    rootFiles.insert("icons.zip");
    EXPECT_EQ(visited, rootFiles);
    EXPECT_EQ(visited.size(), u.statuses.size() - 2) << "each root file once";
  }
}

// Also names of the folders unpacking keeps aside, which a later clean-up removes.
TEST(UnpackPackage, RefusesNamesThatWouldMakeTheThemesFolderTheProject) {
  for (const std::string file : {".mtz", "noext", "..mtz", "...mtz", "a.d/red", ".unpacking.mtz", ".replaced-Keep.mtz"}) {
    SCOPED_TRACE(file);
    Unpacking u;
    writeTree(u.themes / "Keep", {{"description.xml", "keep"}});
    const Tree before = treeOf(u.program);
    u.richPackage(u.downloads / file);

    EXPECT_EQ(u.unpack(text(u.downloads / file)), 0);
    EXPECT_EQ(u.statuses, std::vector<Text>{"主题包文件名无效！"_text});
    EXPECT_EQ(treeOf(u.program), before);
    EXPECT_EQ(u.state.projectName, "Old");
  }
}

TEST(UnpackPackage, AnExistingFolderIsLostOnlyToAValidPackageAndAYes) {
  enum class Existing { Project, FolderWithoutDescription, File, Nothing };
  struct Case {
    const char* what;
    Existing existing;
    bool valid;
    std::optional<bool> answer;  // none: the context has no callbacks at all
    int result;
    const Text* lastStatus;      // nullptr: the last "解压缩" one
  };
  const Tree oldProject = {{"description.xml", "old"}, {"only-old.txt", "o"}, {"com.android.contacts/", ""},
                           {"com.android.contacts/old.txt", "o"}};
  // framework-res is a file in the package: a folder of the user's is never replaced by a file.
  const Tree oldFolder = {{"keep.txt", "k"},          {"notes.txt", "old notes"},
                          {"com.android.contacts/", ""}, {"com.android.contacts/old.txt", "o"},
                          {"framework-res/", ""},       {"framework-res/mine.txt", "m"}};
  const Case cases[] = {
      {"No keeps the project", Existing::Project, true, false, 0, &"用户取消"_text},
      {"no callbacks answer No", Existing::Project, true, std::nullopt, 0, nullptr},
      {"Yes replaces it whole", Existing::Project, true, true, 1, nullptr},
      {"Yes and an invalid package keep it", Existing::Project, false, true, 0,
       &"未找到description.xml，非法的mtz文件！"_text},
      {"a folder without description.xml is reused", Existing::FolderWithoutDescription, true, false, 1, nullptr},
      {"and an invalid package leaves it as it was", Existing::FolderWithoutDescription, false, false, 0,
       &"未找到description.xml，非法的mtz文件！"_text},
      {"a file in the project's place is kept on No", Existing::File, true, false, 0, &"用户取消"_text},
      {"and replaced on Yes", Existing::File, true, true, 1, nullptr},
      {"a picture named Red.mtz leaves no folder", Existing::Nothing, false, false, 0,
       &"未找到description.xml，非法的mtz文件！"_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unpacking u;
    const fs::path project = u.themes / "Red";
    if (c.existing == Existing::Project) writeTree(project, oldProject);
    if (c.existing == Existing::FolderWithoutDescription) writeTree(project, oldFolder);
    if (c.existing == Existing::File) writeBytes(project, "a file named Red");
    writeTree(u.themes / "Other", {{"description.xml", "other"}});
    const Tree before = treeOf(u.themes);
    Tree package;
    if (c.valid) package = u.richPackage(u.downloads / "Red.mtz");
    else writeBytes(u.downloads / "Red.mtz", "\x89PNG\r\n\x1A\n not a package");
    u.withCallbacks = c.answer.has_value();
    if (c.answer) u.answers = {*c.answer};

    EXPECT_EQ(u.unpack(text(u.downloads / "Red.mtz")), c.result);

    const bool asks = (c.existing == Existing::Project || c.existing == Existing::File) && c.answer.has_value();
    EXPECT_EQ(u.questions, asks ? std::vector<Text>{"Red工程已经存在，是否替换原有工程？"_text} : std::vector<Text>{});
    if (c.lastStatus) {
      ASSERT_FALSE(u.statuses.empty());
      EXPECT_EQ(u.statuses.back(), *c.lastStatus);
    }
    if (c.result == 0) {
      EXPECT_EQ(treeOf(u.themes), before);
      EXPECT_EQ(u.state.projectFolder, "/old/project");
    } else {
      EXPECT_EQ(u.state.projectName, "Red");
      Tree expected = package;
      if (c.existing == Existing::FolderWithoutDescription) {
        expected = merged(oldFolder, package);
        expected.erase("framework-res");
        EXPECT_EQ(expected["notes.txt"], "just notes") << "the package's file replaces the old one";
      }
      EXPECT_EQ(treeOf(project), expected);
      EXPECT_EQ(treeOf(u.themes / "Other"), (Tree{{"description.xml", "other"}}));
      EXPECT_EQ(treeOf(u.themes).size(), expected.size() + 1 + 2) << "no staged or set-aside folder left";
    }
    if (!c.answer) {
      EXPECT_TRUE(u.statuses.empty());
    }
  }
}

TEST(UnpackPackage, ArchivesOtherToolsWriteGoThroughTheExtractorTool) {
  Unpacking u;
  // Folder entries with attributes 0, and files whose folders have no entry at all.
  const std::string contacts = buildArchive(
      {{"res/", "", 0}, {"res/a.png", "\x89PNG a"}, {"theme_values.xml", "<MIUI_Theme_Values/>"}});
  writeBytes(u.downloads / "Red.mtz", buildArchive({{"description.xml", "<theme/>"},
                                                      {"wallpaper/", "", 0},
                                                      {"wallpaper/a.jpg", "\xFF\xD8 a"},
                                                      {"boots/b/c.bin", "c"},
                                                      {"com.android.contacts", contacts}}));

  ASSERT_EQ(extractArchive(text(u.downloads / "Red.mtz"), text(u.dir.path() / "probe")), 0) << "our reader refuses it";

  ASSERT_EQ(u.unpack(text(u.downloads / "Red.mtz")), 1);
  const Tree expected = merged({{"description.xml", "<theme/>"},
                                {"wallpaper/", ""},
                                {"wallpaper/a.jpg", "\xFF\xD8 a"},
                                {"boots/", ""},
                                {"boots/b/", ""},
                                {"boots/b/c.bin", "c"}},
                               below("com.android.contacts", kContacts));
  EXPECT_EQ(treeOf(u.themes / "Red"), expected);
}

// Components that packing would turn into the work folder, or merge into one
// once their names are lower-cased, make the package invalid: the status says which.
TEST(UnpackPackage, ComponentsThatWouldClashRefuseThePackageByName) {
  const std::string component = buildArchive({{"theme_values.xml", "<MIUI_Theme_Values/>"}});
  struct Case {
    const char* what;
    std::vector<test::EntrySpec> entries;
    Text named;  // the entry the status names; empty when none is named; "-" when the package is sound
    std::vector<const char*> made = {};  // what a sound package gives
  };
  const std::vector<Case> cases = {
      {"two archives differing in case", {{"com.Android.contacts", component}, {"com.android.contacts", component}}, ""},
      {"an archive and a folder differing in case", {{"Fonts/a.ttf", "f"}, {"fonts", component}}, ""},
      {"names that differ by a space at the end", {{"com.android.contacts", component}, {"com.android.contacts ", component}},
       "-", {"com.android.contacts/theme_values.xml", "com.android.contacts /theme_values.xml"}},
      // Packing works outside the project: these names are the author's like any other.
      {"an archive named Temp", {{"Temp", component}}, "-", {"Temp/theme_values.xml"}},
      {"a folder named temp", {{"temp/", "", 0x41C00010}, {"temp/a", "a"}}, "-", {"temp/a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unpacking u;
    std::vector<test::EntrySpec> entries = c.entries;
    entries.insert(entries.begin(), {"description.xml", "<theme/>"});
    writeBytes(u.downloads / "Red.mtz", buildArchive(entries));
    const int result = u.unpack(text(u.downloads / "Red.mtz"));
    if (std::string(c.named) == "-") {
      // Every byte of a name is kept: these are two components, side by side.
      ASSERT_EQ(result, 1);
      for (const char* made : c.made) EXPECT_TRUE(fs::exists(u.themes / "Red" / made)) << made;
      continue;
    }
    EXPECT_EQ(result, 0);
    ASSERT_FALSE(u.statuses.empty());
    const Text prefix = "组件名无效，非法的mtz文件："_text;
    EXPECT_EQ(u.statuses.back().rfind(prefix, 0), 0u) << u.statuses.back();
    if (!c.named.empty()) {
      EXPECT_EQ(u.statuses.back(), prefix + c.named);
    }
    EXPECT_EQ(treeOf(u.themes), Tree{}) << "no project and no staging folder is left";
  }
}

// A description.xml that is itself an archive would be expanded into a folder:
// the package has no description, and the project answered Yes for comes back.
TEST(UnpackPackage, AFailedUnpackOverAProjectPutsItBack) {
  Unpacking u;
  const Tree old = {{"description.xml", "<title>Old</title>"}, {"notes.txt", "mine"}};
  writeTree(u.themes / "Red", old);
  writeBytes(u.downloads / "Red.mtz",
             buildArchive({{"description.xml", buildArchive({{"inner.txt", "i"}})}, {"a.txt", "a"}}));
  u.answers = {true};
  EXPECT_EQ(u.unpack(text(u.downloads / "Red.mtz")), 0);
  EXPECT_EQ(u.statuses.back(), "未找到description.xml，非法的mtz文件！"_text);
  EXPECT_EQ(treeOf(u.themes), below("Red", old));
}

// Leftovers of unpacks that were killed: staging folders go, and a project set
// aside goes back where no project took its place. Depth is no obstacle.
TEST(UnpackPackage, LeftoversOfInterruptedUnpacksAreCleanedUp) {
  Unpacking u;
  writeTree(u.themes / "Other", {{"description.xml", "<o/>"}});
  fs::path deep = u.themes / ".unpacking1";
  {
    // 3,000 levels: longer than any path the system takes whole.
    std::string chain = u.themes / ".unpacking1";
    fs::create_directories(deep);
    int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 3000 && fd >= 0; ++i) {
      ::mkdirat(fd, "level-of-a-deep-tree", 0700);
      int next = ::openat(fd, "level-of-a-deep-tree", O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(::openat(fd, "leaf", O_WRONLY | O_CREAT, 0600));
    ::close(fd);
  }
  writeTree(u.themes / ".unpacking", {{"description.xml", "<half/>"}});
  fs::permissions(u.themes / ".unpacking", fs::perms::owner_write);  // the tool's modes: no listing
  writeTree(u.themes / ".replaced-Lost", {{"description.xml", "<lost/>"}});
  writeTree(u.themes / ".replaced-Other", {{"description.xml", "<older/>"}});

  removeUnpackLeftovers(text(u.themes));
  EXPECT_EQ(treeOf(u.themes), (Tree{{"Lost/", ""},
                                    {"Lost/description.xml", "<lost/>"},
                                    {"Other/", ""},
                                    {"Other/description.xml", "<o/>"}}));

  // The next unpack cleans up too.
  writeTree(u.themes / ".unpacking7", {{"x", "x"}});
  writeBytes(u.downloads / "Red.mtz", buildArchive({{"description.xml", "<theme/>"}}));
  ASSERT_EQ(u.unpack(text(u.downloads / "Red.mtz")), 1);
  EXPECT_FALSE(fs::exists(u.themes / ".unpacking7"));
}

// Many components in a method our reader lacks start the tool a bounded
// number of times, and one more fails the package; a component refused for
// safety never starts it.
TEST(UnpackPackage, TheToolRunsABoundedNumberOfTimesAndNeverOnARefusal) {
  const std::string odd = [] {
    std::string archive = buildArchive({{"a.txt", "a"}});
    archive[8] = 12;                                  // method 12 in the local header
    archive[archive.find("PK\x01\x02", 0, 4) + 10] = 12;  // and in the central one
    return archive;
  }();
  struct Case {
    const char* what;
    std::string component;
    Text reason;
    long runs;
  };
  const Case cases[] = {
      {"unsafe names", buildArchive({{"../x", "x"}}), "不安全的文件名"_text, 0},
      {"a method the reader lacks", odd, "需要解压工具的组件超过64个"_text, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unpacking u;
    fs::remove(u.program / "unzip");
    // A folder per run: the tool may write no file larger than the largest entry.
    writeBytes(u.program / "unzip", "#!/bin/sh\nmkdir \"$(dirname \"$0\")/runs/$$\"\n");
    fs::create_directories(u.program / "runs");
    fs::permissions(u.program / "unzip", fs::perms::owner_all);
    std::vector<test::EntrySpec> entries = {{"description.xml", "<theme/>"}};
    for (int i = 0; i < 100; ++i) entries.push_back({"c" + std::to_string(100 + i), c.component});
    writeBytes(u.downloads / "Red.mtz", buildArchive(entries));
    ASSERT_EQ(u.unpack(text(u.downloads / "Red.mtz")), 0);
    const Text& status = u.statuses.back();
    EXPECT_EQ(status.rfind("解包失败：c1"_text, 0), 0u) << status;
    EXPECT_EQ(status.substr(status.size() - c.reason.size()), c.reason) << status;
    EXPECT_EQ(std::distance(fs::directory_iterator(u.program / "runs"), fs::directory_iterator()), c.runs);
    EXPECT_FALSE(fs::exists(u.program / "themes/Red"));
  }
}

// A cancel at any point, in the package's entries, its components or just
// before the install, leaves no trace and the earlier project as it was.
TEST(UnpackPackage, ACancelledUnpackLeavesTheEarlierProjectAndNothingElse) {
  std::atomic<int> asked{0};
  {
    Unpacking u;
    writeTree(u.themes / "Red", {{"description.xml", "<title>Old</title>"}, {"notes.txt", "mine"}});
    u.richPackage(u.downloads / "Red.mtz");
    u.answers = {true};
    u.cancel = [&asked] { return ++asked < 0; };
    ASSERT_EQ(u.unpack(text(u.downloads / "Red.mtz")), 1);
  }
  ASSERT_GT(asked.load(), 3);
  for (const int at : {0, 1, asked.load() / 2, asked.load() - 1}) {
    SCOPED_TRACE("cancelled at check " + std::to_string(at));
    Unpacking u;
    writeTree(u.themes / "Red", {{"description.xml", "<title>Old</title>"}, {"notes.txt", "mine"}});
    u.richPackage(u.downloads / "Red.mtz");
    const Tree before = treeOf(u.themes);
    u.answers = {true};
    std::atomic<int> checks{0};
    u.cancel = [&checks, at] { return checks++ >= at; };
    EXPECT_EQ(u.unpack(text(u.downloads / "Red.mtz")), 0);
    EXPECT_EQ(u.statuses.back(), "已取消"_text);
    EXPECT_EQ(treeOf(u.themes), before);
    EXPECT_EQ(u.state.projectFolder, "/old/project");
  }
}

// A FIFO chosen as the package is no package, and nothing waits for a writer.
TEST(UnpackPackage, AFifoAsPackageIsRefusedWithoutBlocking) {
  Unpacking u;
  ASSERT_EQ(::mkfifo((u.downloads / "Red.mtz").c_str(), 0600), 0);
  EXPECT_EQ(u.unpack(text(u.downloads / "Red.mtz")), 0);
  EXPECT_EQ(u.statuses.back(), "未找到description.xml，非法的mtz文件！"_text);
  EXPECT_EQ(treeOf(u.themes), Tree{});
}

// A small package declaring a huge entry after description.xml: refused before
// it is written, and the project answered Yes for stays.
TEST(UnpackPackage, APackageThatWouldFillTheDiskFailsAndKeepsTheProject) {
  Unpacking u;
  test::SmallMount disk(u.themes, "size=2m");
  if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
  const Tree old = {{"description.xml", "<title>Old</title>"}};
  writeTree(u.themes / "Red", old);
  std::string package = buildArchive({{"description.xml", "<theme/>"}, {"wallpaper.jpg", "small"}});
  // Declare 1 GiB for the second entry in the central directory.
  const std::size_t central = package.find("PK\x01\x02", package.find("PK\x01\x02", 0, 4) + 4, 4);
  package[central + 24 + 3] = 0x40;
  writeBytes(u.downloads / "Red.mtz", package);
  u.answers = {true};
  EXPECT_EQ(u.unpack(text(u.downloads / "Red.mtz")), 0);
  EXPECT_EQ(u.statuses.back(), "磁盘空间不足，解包失败！"_text);
  EXPECT_EQ(treeOf(u.themes), below("Red", old));
}

}  // namespace
}  // namespace quillora
