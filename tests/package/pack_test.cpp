/*
 * Packs small project trees built in a scratch folder and checks the package, the returned
 * outcome, the status texts and what is left on disk. Most tests go through the Packing fixture,
 * which owns the scratch folder, starts the packing and records what its callbacks receive; others
 * call packProjectExplained directly to supply their own context. Snapshots taken before a run
 * (treeOf, or shapeOf where files are huge) are compared afterwards, so a packing that touches the
 * project or leaves a work folder shows up. The later tests kill, race and cancel a packing and
 * expect either the earlier package or a whole new one.
 */
#include "package/pack.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "project/encoding.h"
#include "project/file_descriptor.h"
#include "project/file_replace.h"
#include "project/folder_lock.h"
#include "project/work_names.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "support/small_mount.h"
#include "support/thread_count.h"
#include "zip/zip_test_support.h"
#include "zip/zip_writer.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::buildArchive;
using test::fileEntry;
using test::merged;
using test::readBytes;
using test::ReadEntry;
using test::ScratchFolder;
using test::text;
using test::Tree;
using test::treeOf;
using test::unzipTestPasses;
using test::writeBytes;
using test::writeTree;
using test::zipEntries;
using test::zipFileEntries;

// Keys alone, so that a comparison tells which entries exist without looking at their bytes.
std::set<std::string> namesOf(const std::map<std::string, ReadEntry>& entries) {
  std::set<std::string> names;
  for (const auto& [name, entry] : entries) names.insert(name);
  return names;
}

// Drops the compression method and whatever else an entry records, leaving name and bytes to
// compare.
std::map<std::string, std::string> contentsOf(const std::map<std::string, ReadEntry>& entries) {
  std::map<std::string, std::string> contents;
  for (const auto& [name, entry] : entries) contents[name] = entry.data;
  return contents;
}

// One level deep and with hidden names included, which is how a leftover work folder beginning
// with a dot is noticed. A missing folder throws.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// One project and one run's records. The project path is built from dir, so dir has to stay
// declared above it: members are initialised in the order they are declared. The statuses and
// copies pile up over several calls, and a test that packs repeatedly clears what it compares.
struct Packing {
  ScratchFolder dir;
  fs::path project = dir.path() / "prog" / "themes" / "Red";
  std::vector<Text> statuses;
  std::vector<std::pair<Text, Text>> copies;
  // When false, the context goes in without callbacks, and the packing has to copy the resource
  // folders by itself.
  bool withCallbacks = true;

  // Takes both paths as text, so a test can pass an empty project folder or one with a trailing
  // slash, which a path built from the fixture would not give.
  PackOutcome pack(const Text& package, const Text& projectFolder) {
    AppState state{projectFolder, "Red", "", 480, 800, 0};
    PackContext context;
    if (withCallbacks) {
      context.setStatus = [this](const Text& status) { statuses.push_back(status); };
      // Does the real copy as well as recording it, since the packing goes on to archive what it
      // expects to find at the target. The pair is recorded first, so a copy that throws is still
      // on the list.
      context.copyFolder = [this](const Text& from, const Text& to) {
        copies.emplace_back(from, to);
        fs::copy(textToUtf8(from), textToUtf8(to), fs::copy_options::recursive);
      };
    }
    return packProjectExplained(package, state, context);
  }
  PackOutcome pack(const fs::path& package) { return pack(text(package), text(project)); }
};

// These two archives must stay above kRedProject, which copies their bytes while it is
// initialised; globals in one source file are initialised from top to bottom.
const std::string kWidget = buildArchive({fileEntry("manifest.xml", "<Widget/>")});
const std::string kKeptArchive = buildArchive({fileEntry("theme_values.xml", "<home/>")});

// The root as authors keep it: resource folders, components as folders and as
// archive files, widget packages, the author's own files and folders.
const Tree kRedProject = {
    {"description.xml", "<theme><title>Red</title></theme>"},
    {"plugin_config.xml", "<plugin/>"},
    {"Wallpaper/Default.JPG", "\xFF\xD8 wallpaper"},
    {"Wallpaper/Sub/Lock.png", "\x89PNG lock"},
    {"boots/bootanimation.zip", "PK\x03\x04 stored, not deflated"},
    {"Com.Android.Contacts/theme_values.xml", "<MIUI_Theme_Values/>"},
    {"Com.Android.Contacts/res/a.png", "\x89PNG a"},
    {"framework-res/", ""},
    {"icons/a.png", "in icons"},
    {"icons.zip/b.png", "in icons.zip"},
    {"com.miui.home", kKeptArchive},
    {"gadgets/clock_2x4.mtz", kWidget},
    {"gadgets/weather/Weather.MTZ", "any bytes: the name says what it is"},
    {"maml/y.mrc", kWidget},
    {"preview.png", "root picture"},
    {"notes.txt", "root notes"},
    {"temp/notes.txt", "the author's, not a work folder"},
    {".git/config", "the author's checkout"},
    {".GIT/config", "another, in capitals"},
    {".Svn/entries", "an older checkout"},
    {".hg/store/data", "and another"},
};

// Runs twice over the same project, with and without callbacks, and expects the same 22 entries
// both times. The callback records are checked in the first run alone.
TEST(PackProject, PacksEveryRootFileComponentsAsArchivesAndOtherFoldersAsTheyAre) {
  for (bool withCallbacks : {true, false}) {
    SCOPED_TRACE(withCallbacks ? "with the window's callbacks" : "with none");
    Packing p;
    p.withCallbacks = withCallbacks;
    writeTree(p.project, kRedProject);
    // A link to a file outside the project. Its name is missing from the expected entries below,
    // so links at the root must be left out.
    fs::create_symlink("/etc/hostname", p.project / "linked.txt");
    const fs::path package = p.project.parent_path() / "Red.mtz";
    // An earlier package with an entry the project lacks: were the new entries added to the old
    // archive, old-entry.txt would turn up in the names below.
    writeBytes(package, buildArchive({{"old-entry.txt", "from the package before"}}));
    const Tree projectBefore = treeOf(p.project);

    const PackOutcome outcome = p.pack(package);
    EXPECT_EQ(outcome.end, PackEnd::Done) << textToUtf8(outcome.status);

    const auto entries = zipFileEntries(package);
    // The top folder name is put in lower case while names below it keep theirs:
    // Wallpaper/Default.JPG becomes wallpaper/Default.JPG. Com.Android.Contacts turns into one
    // archive entry, com.android.contacts. The four checkout folders (.git, .GIT, .Svn, .hg) are
    // absent, whatever their case, but the author's temp folder is packed like a component.
    EXPECT_EQ(namesOf(entries),
              (std::set<std::string>{"description.xml", "plugin_config.xml", "preview.png", "notes.txt",
                                     "com.miui.home", "com.android.contacts", "framework-res", "icons", "icons.zip",
                                     "temp", "wallpaper/", "wallpaper/Default.JPG", "wallpaper/Sub/",
                                     "wallpaper/Sub/Lock.png", "boots/", "boots/bootanimation.zip", "gadgets/",
                                     "gadgets/clock_2x4.mtz", "gadgets/weather/", "gadgets/weather/Weather.MTZ",
                                     "maml/", "maml/y.mrc"}));
    // The lookups below use at(), which throws on a missing name; after a wrong count the names
    // above have already told what differs.
    if (entries.size() != 22) continue;
    for (const char* asItIs : {"description.xml", "plugin_config.xml", "preview.png", "notes.txt", "com.miui.home"})
      EXPECT_EQ(entries.at(asItIs).data, kRedProject.at(asItIs)) << asItIs;
    EXPECT_EQ(entries.at("gadgets/clock_2x4.mtz").data, kWidget);
    EXPECT_EQ(entries.at("maml/y.mrc").data, kWidget);
    EXPECT_EQ(entries.at("wallpaper/Sub/Lock.png").data, "\x89PNG lock");
    // Method 0 is stored and 8 is deflated. The boot animation has to go in uncompressed, while a
    // component archive is itself compressed inside the package.
    EXPECT_EQ(entries.at("boots/bootanimation.zip").method, 0);
    EXPECT_EQ(entries.at("com.android.contacts").method, 8);
    // Opens the archive held inside the entry. The folder entry res/ is expected although the
    // project tree names just the file below it.
    EXPECT_EQ(contentsOf(zipEntries(entries.at("com.android.contacts").data)),
              (std::map<std::string, std::string>{{"theme_values.xml", "<MIUI_Theme_Values/>"},
                                                  {"res/", ""},
                                                  {"res/a.png", "\x89PNG a"}}));
    // 22 bytes is the size of a ZIP end record with no comment, which is the whole of an archive
    // without entries. An empty component folder therefore still gives a valid archive.
    EXPECT_EQ(entries.at("framework-res").data.size(), 22u) << "an empty component";
    EXPECT_EQ(contentsOf(zipEntries(entries.at("icons.zip").data)),
              (std::map<std::string, std::string>{{"b.png", "in icons.zip"}}));
    EXPECT_EQ(contentsOf(zipEntries(entries.at("temp").data)),
              (std::map<std::string, std::string>{{"notes.txt", "the author's, not a work folder"}}));

    EXPECT_TRUE(unzipTestPasses(package));
    // The unzip test needs a file on disk. It goes to the scratch root and not beside the package,
    // because the listing of the package's folder below would otherwise find it.
    writeBytes(p.dir.path() / "inner.zip", entries.at("com.android.contacts").data);
    EXPECT_TRUE(unzipTestPasses(p.dir.path() / "inner.zip"));

    EXPECT_EQ(treeOf(p.project), projectBefore) << "the project, its temp folder included, is as it was";
    EXPECT_EQ(namesIn(package.parent_path()), (std::set<std::string>{"Red", "Red.mtz"}))
        << "the work folder beside the package is gone";

    if (!withCallbacks) continue;
    // The copies went to a private folder beside the package.
    std::set<std::pair<Text, std::string>> copied;
    // The target is expected as package folder / private folder / resource name, so two steps up
    // from it lies the package's folder. The private folder is matched by its beginning, as its
    // ending differs from run to run.
    for (const auto& [from, to] : p.copies) {
      const fs::path target = textToUtf8(to);
      EXPECT_EQ(target.parent_path().parent_path(), package.parent_path()) << textToUtf8(to);
      EXPECT_EQ(target.parent_path().filename().string().rfind(".Red.mtz.packing-", 0), 0u) << textToUtf8(to);
      copied.insert({from, target.filename().string()});
    }
    EXPECT_EQ(copied, (std::set<std::pair<Text, std::string>>{{text(p.project / "Wallpaper"), "wallpaper"},
                                                             {text(p.project / "boots"), "boots"},
                                                             {text(p.project / "gadgets"), "gadgets"},
                                                             {text(p.project / "maml"), "maml"}}));
    // The set above would hide a folder copied twice; the count does not.
    EXPECT_EQ(p.copies.size(), 4u);
    // Guards the index size() - 2 and the range below, which leaves out the first status and the
    // last two. With three statuses that range is just empty.
    ASSERT_GE(p.statuses.size(), 3u);
    EXPECT_EQ(p.statuses.front(), text(package));
    EXPECT_EQ(p.statuses[p.statuses.size() - 2], "压缩主题包"_text);
    EXPECT_EQ(p.statuses.back(), "封包完成"_text);
    EXPECT_EQ(outcome.status, "封包完成"_text);
    // Compared as a set, so the order of the copying and compressing steps is left open; the first
    // status and the last two have fixed places.
    const std::set<Text> steps(p.statuses.begin() + 1, p.statuses.end() - 2);
    EXPECT_EQ(steps, (std::set<Text>{"复制wallpaper"_text, "复制boots"_text, "复制gadgets"_text, "复制maml"_text,
                                     "压缩com.android.contacts"_text, "压缩framework-res"_text, "压缩icons"_text,
                                     "压缩icons.zip"_text, "压缩temp"_text}));
    // One for the package path, nine steps (four copies and five archives) and two at the end make
    // 12, so no step is reported twice.
    EXPECT_EQ(p.statuses.size(), 12u);
  }
}

// A killed save leaves its new file at the root, a killed expansion its folder:
// both are the program's and stay out of the package. The author's own hidden
// files go in as they are.
TEST(PackProject, WhatKilledRunsLeftIsNeverPacked) {
  Packing p;
  p.withCallbacks = false;
  writeTree(p.project, {{"description.xml", "<theme><title>Red</title></theme>"},
                        {".DS_Store", "finder"},
                        {".gitignore", "*.mtz\n"},
                        {"com.android.systemui/theme_values.xml", "<MIUI_Theme_Values/>"}});
  // Starts a real replacement of description.xml and stops halfway, so the leftover has the name
  // and place the program itself would give it.
  Replacement save;
  ASSERT_TRUE(beginReplacement(test::fsPath(p.project / "description.xml"), nullptr, save));
  ASSERT_TRUE(writeAll(save.fd.get(), "<theme>half", 11));
  save.fd = UniqueFd();  // killed: the lock goes with the process, the file stays
  // The same for an expansion: the folder is made with the program's own prefix and filled. Taken
  // for a component, it would appear in the package as one more archive.
  LockedFolder expansion = makeLockedFolder(test::fsPath(p.project), FsPath(kExpandingPrefix));
  ASSERT_TRUE(expansion.held);
  writeTree(test::diskPath(expansion.path), {{"theme_values.xml", "<MIUI_Theme_Values/>"}, {"res/a.png", "\x89PNG a"}});
  // Gives up the lock but keeps the folder, as the end of its process would. The packing then has
  // to know the folder by its name, not by a lock still held.
  expansion.held = UniqueFd();

  const fs::path package = p.dir.path() / "Red.mtz";
  const PackOutcome outcome = p.pack(package);
  EXPECT_EQ(outcome.end, PackEnd::Done) << textToUtf8(outcome.status);
  const auto entries = zipFileEntries(package);
  // Names beginning with a dot are not enough to be left out: .DS_Store and .gitignore are packed,
  // the two leftovers are not.
  EXPECT_EQ(namesOf(entries),
            (std::set<std::string>{"description.xml", ".DS_Store", ".gitignore", "com.android.systemui"}));
  if (entries.count(".gitignore")) {
    EXPECT_EQ(entries.at(".gitignore").data, "*.mtz\n");
  }
}

// Nothing is staged in the project: one the user may only read packs all the
// same, and stays exactly as it was.
TEST(PackProject, AReadOnlyProjectPacks) {
  Packing p;
  p.withCallbacks = false;
  writeTree(p.project, kRedProject);
  const Tree before = treeOf(p.project);
  // The project folder is put in by hand because the recursive iterator yields what lies below its
  // starting point, not that folder itself.
  std::vector<fs::path> all = {p.project};
  for (const auto& entry : fs::recursive_directory_iterator(p.project)) all.push_back(entry.path());
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    fs::permissions(*it, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

  const fs::path package = p.dir.path() / "out" / "Red.mtz";
  fs::create_directories(package.parent_path());
  const PackOutcome outcome = p.pack(package);
  // Write permission comes back before the checks, since removing files from the scratch folder
  // later needs writable folders. Nothing between the two loops may return early.
  for (const fs::path& path : all) fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);

  EXPECT_EQ(outcome.end, PackEnd::Done) << textToUtf8(outcome.status);
  // The same 22 entries as in the first test, which packs this project with one link added.
  EXPECT_EQ(zipFileEntries(package).size(), 22u);
  EXPECT_TRUE(unzipTestPasses(package));
  EXPECT_EQ(treeOf(p.project), before);
  EXPECT_EQ(namesIn(package.parent_path()), std::set<std::string>{"Red.mtz"});
}

// Six spellings of a place inside the project, and one call without a project. The refusal has to
// come before anything is created, so the snapshot covers the whole scratch folder and not just
// the project.
TEST(PackProject, RefusesAPackageThatWouldBeWrittenIntoTheProject) {
  Packing p;
  writeTree(p.project, kRedProject);
  fs::create_directory_symlink(p.project, p.dir.path() / "link-to-project");
  const Tree before = treeOf(p.dir.path());
  struct Case {
    Text package, projectFolder;
    PackEnd end;
    Text status;
  };
  const Text project = text(p.project);
  const Text inside = "不能将主题包保存到工程目录中！"_text;
  // A plain prefix comparison would not do for these: one project path ends in a slash, one
  // package path goes through .. to a folder that does not exist, one comes in through a link from
  // outside, and one is the project folder itself.
  const Case cases[] = {
      {project + "/Red.mtz", project, PackEnd::InsideProject, inside},
      {project + "/temp/Red.mtz", project, PackEnd::InsideProject, inside},
      {project + "/gadgets/Red.mtz", project + "/", PackEnd::InsideProject, inside},
      {project + "/wallpaper/../dist/Red.mtz", project, PackEnd::InsideProject, inside},
      {text(p.dir.path() / "link-to-project" / "Red.mtz"), project, PackEnd::InsideProject, inside},
      {project, project, PackEnd::InsideProject, inside},
      {text(p.dir.path() / "Red.mtz"), "", PackEnd::NoProject, "没有可封包的工程！"_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    p.statuses.clear();
    const PackOutcome outcome = p.pack(c.package, c.projectFolder);
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.status, c.status);
    // Exactly one status, so no step was announced before the refusal.
    EXPECT_EQ(p.statuses, std::vector<Text>{c.status});
    EXPECT_EQ(treeOf(p.dir.path()), before) << "nothing is written or deleted";
  }
}

// Takes apart the list of names in a failure text: a list of two names joined by the separator
// gives a set of two. Without a separator the whole text is the one name, and an empty text gives
// one empty name. Order and repeats are lost, which suits the comparison with a set.
std::set<Text> splitNames(const Text& list) {
  std::set<Text> names;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = list.find("、"_text, start);
    // The second argument of substr is a length, hence at - start; the last name runs to the end
    // of the text.
    names.insert(list.substr(start, at == Text::npos ? Text::npos : at - start));
    if (at == Text::npos) return names;
    // The separator's length is asked for, not assumed to be one, since it depends on the units
    // Text counts in.
    start = at + Text("、"_text).size();
  }
}

// Names and sizes below a folder: a 64 GiB sparse file is not read to compare it.
std::map<std::string, std::uintmax_t> shapeOf(const fs::path& root) {
  std::map<std::string, std::uintmax_t> shape;
  // A project that was removed has an empty shape, so the case of the missing project compares
  // empty with empty and also proves that packing did not create the folder again.
  if (!fs::exists(root)) return shape;
  // One case takes the permissions from a folder; without this option the iterator would throw on
  // it instead of passing over its contents.
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
       it != fs::end(it); ++it)
    shape[fs::relative(it->path(), root).string()] = it->is_regular_file() ? it->file_size() : 0;
  return shape;
}

// Extends an empty file to the given size without writing data, so on a file system with sparse
// files even 64 GiB takes next to no disk space.
void makeSparse(const fs::path& file, off_t size) {
  fs::create_directories(file.parent_path());
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// Each fault ends in a failure that names the file or folder it concerns and
// why; the earlier package, the project and the package's folder are as they were.
TEST(PackProject, AFaultEndsInAFailureNamingWhatFailedAndWhy) {
  // Root reads files whatever their permission bits say, so the cases that depend on an unreadable
  // file cannot fail for root as expected.
  const bool rootUser = ::geteuid() == 0;
  // A case changes the project through extra, then make, and may also replace the disk or the copy
  // callback. Fields left out at the end keep their defaults, so new ones belong there with a
  // default of their own.
  struct Case {
    const char* what;
    Tree extra;                      // added to the project
    PackEnd end;
    std::vector<const char*> named;  // below the project, or "@package"/"@project"
    Text why;
    bool ordinaryUserOnly = false;
    std::function<void(const fs::path& project, const fs::path& package)> make = nullptr;
    const char* diskSize = nullptr;  // the package goes onto a file system this small
    std::function<void(const Text&, const Text&)> copyFolder = nullptr;
  };
  const Text clash = "名称相同，封包后会互相覆盖"_text;
  const Text unreadable = "无法读取"_text;
  // The sizes sit just past the limits. 0x100000000 is 4294967296, one more than the largest
  // 32-bit size a ZIP header holds. (64 << 20) + 1 is 67108865, one byte over 64 MB. The 600000
  // random bytes do not compress, so they cannot fit the 256k disk, which has 262144 bytes.
  const std::vector<Case> cases = {
      {"components that differ only in case", {{"Icons/a.png", "upper"}, {"icons/a.png", "lower"}},
       PackEnd::NameClash, {"Icons", "icons"}, clash},
      {"resource folders that differ only in case", {{"Wallpaper/a.jpg", "upper"}, {"wallpaper/b.jpg", "lower"}},
       PackEnd::NameClash, {"Wallpaper", "wallpaper"}, clash},
      {"a component kept both as an archive and as a folder",
       {{"com.miui.home", kKeptArchive}, {"Com.Miui.Home/theme_values.xml", "<v/>"}}, PackEnd::NameClash,
       {"com.miui.home", "Com.Miui.Home"}, clash},
      {"a folder named like the description", {{"Description.xml/a", "a"}}, PackEnd::NameClash,
       {"Description.xml"}, clash},
      {"a component file too large for the format", {}, PackEnd::TooLarge, {"framework-res/huge.bin"},
       "超过ZIP格式4 GB的上限"_text, false,
       [](const fs::path& project, const fs::path&) { makeSparse(project / "framework-res/huge.bin", 0x100000000LL); }},
      {"a sparse description.xml of 64 GiB", {}, PackEnd::TooLarge, {"description.xml"}, "超过64 MB的读取上限"_text, false,
       [](const fs::path& project, const fs::path&) { makeSparse(project / "description.xml", 64LL << 30); }},
      {"a description.xml just over the reading limit", {}, PackEnd::TooLarge, {"description.xml"},
       "超过64 MB的读取上限"_text, false,
       [](const fs::path& project, const fs::path&) { makeSparse(project / "description.xml", (64 << 20) + 1); }},
      {"a description.xml that is a pipe", {}, PackEnd::NotAFile, {"description.xml"}, "不是普通文件"_text, false,
       [](const fs::path& project, const fs::path&) {
         // mkfifo fails on a name that is taken, so the ordinary file has to go first. Opening a
         // pipe that has no writer can block, which would hang the test rather than fail it.
         fs::remove(project / "description.xml");
         ASSERT_EQ(::mkfifo((project / "description.xml").c_str(), 0644), 0);
       }},
      {"an unreadable file in a component", {{"framework-res/res/secret.png", "no"}}, PackEnd::Unreadable,
       {"framework-res/res/secret.png"}, unreadable, true,
       [](const fs::path& project, const fs::path&) {
         fs::permissions(project / "framework-res/res/secret.png", fs::perms::none);
       }},
      {"an unreadable file in a resource folder", {{"fonts/secret.ttf", "no"}}, PackEnd::Unreadable,
       {"fonts/secret.ttf"}, unreadable, true,
       [](const fs::path& project, const fs::path&) { fs::permissions(project / "fonts/secret.ttf", fs::perms::none); }},
      {"an unreadable folder in a resource folder", {{"fonts/inner/a.ttf", "no"}}, PackEnd::Unreadable,
       {"fonts/inner"}, unreadable, true,
       [](const fs::path& project, const fs::path&) { fs::permissions(project / "fonts/inner", fs::perms::none); }},
      {"an unreadable file at the root", {{"plugin_config.xml", "no"}}, PackEnd::Unreadable, {"plugin_config.xml"},
       unreadable, true,
       [](const fs::path& project, const fs::path&) {
         fs::permissions(project / "plugin_config.xml", fs::perms::none);
       }},
      {"a copy that did nothing", {{"boots/boot.zip", "PK"}}, PackEnd::CannotWrite, {"boots"}, "无法复制"_text, false,
       nullptr, nullptr, [](const Text&, const Text&) {}},
      {"a full disk under the package", {{"framework-res/noise.bin", test::randomBytes(600000, 5)}}, PackEnd::NoRoom,
       {"@package"}, "磁盘空间不足"_text, false, nullptr, "size=256k"},
      {"a full disk for a root file", {{"com.miui.home", test::randomBytes(600000, 6)}}, PackEnd::NoRoom,
       {"@package"}, "磁盘空间不足"_text, false, nullptr, "size=256k"},
      {"a project folder that is gone", {}, PackEnd::ProjectMissing, {"@project"}, "找不到工程目录"_text, false,
       [](const fs::path& project, const fs::path&) { fs::remove_all(project); }},
      {"an earlier package that may not be replaced", {}, PackEnd::CannotWrite, {"@package"}, "无法写入"_text, false,
       [](const fs::path&, const fs::path& package) {
         // Renaming over a file asks for rights on its folder, not on the file, so a read-only
         // package would be replaced unless the packing looks at it first. Reading stays allowed
         // because the test reads the package back afterwards.
         fs::permissions(package, fs::perms::owner_read | fs::perms::group_read);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ordinaryUserOnly && rootUser) continue;
    Packing p;
    p.withCallbacks = false;
    writeTree(p.project, merged({{"description.xml", "<theme/>"}, {"framework-res/theme_values.xml", "<v/>"}},
                                c.extra));
    // Declared after the fixture so that it is destroyed before it, while the folder it is mounted
    // on still exists.
    std::optional<test::SmallMount> disk;
    const fs::path out = p.dir.path() / "out";
    if (c.diskSize) {
      disk.emplace(out, c.diskSize);
      if (!disk->mounted()) continue;  // mounting needs root
    }
    const fs::path package = out / "Red.mtz";
    writeBytes(package, "the package from yesterday");
    // Runs after the package is written, as one case changes the package's permissions, and before
    // the snapshot, so that the damage done here counts as the state to be kept.
    if (c.make) c.make(p.project, package);
    const auto projectBefore = shapeOf(p.project);

    AppState state{text(p.project), "Red", "", 480, 800, 0};
    PackContext context;
    context.setStatus = [&p](const Text& status) { p.statuses.push_back(status); };
    // Empty except in the case of the copy that does nothing, where the packing must notice that
    // the target folder never appeared.
    context.copyFolder = c.copyFolder;
    int counted = 0;
    context.progress = [&counted](std::uint64_t, std::uint64_t) { ++counted; };
    const PackOutcome outcome = packProjectExplained(text(package), state, context);

    EXPECT_EQ(outcome.end, c.end);
    // Turns the short names into the full paths that the status text shows. A clash between two
    // folders has two of them.
    std::set<Text> expected;
    for (const char* name : c.named)
      expected.insert(std::string(name) == "@package"   ? text(package)
                      : std::string(name) == "@project" ? text(p.project)
                                                        : text(p.project / name));
    // The outcome holds a single path, and for a clash either of the two will do; the status text
    // is checked for both further down.
    EXPECT_TRUE(expected.count(outcome.path)) << textToUtf8(outcome.path);
    ASSERT_FALSE(p.statuses.empty());
    EXPECT_EQ(p.statuses.back(), outcome.status);
    // The text has three parts: the failure prefix, the names, and the reason after one more
    // colon. The prefix ends in a colon too, so the search for the reason starts from the end;
    // this works as long as no reason contains that colon.
    const Text failed = "封包失败："_text, separator = "："_text;
    const Text& last = outcome.status;
    ASSERT_EQ(last.substr(0, failed.size()), failed) << textToUtf8(last);
    const std::size_t reason = last.rfind(separator);
    ASSERT_NE(reason, Text::npos);
    EXPECT_EQ(splitNames(last.substr(failed.size(), reason - failed.size())), expected);
    EXPECT_EQ(last.substr(reason + separator.size()), c.why);
    EXPECT_EQ(readBytes(package), "the package from yesterday");
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"Red.mtz"})) << "nothing left beside the package";
    EXPECT_EQ(shapeOf(p.project), projectBefore) << "nothing in the project changed";
    // What can be told from the project alone is told before a byte is copied.
    if (c.end == PackEnd::NameClash || c.end == PackEnd::TooLarge || c.end == PackEnd::NotAFile ||
        c.end == PackEnd::ProjectMissing) {
      EXPECT_EQ(counted, 0);
    }
    std::error_code ignored;  // so that the scratch folder can go
    // A folder without permissions cannot be listed and so cannot be emptied. Unreadable files
    // need no such step, because deleting them depends on their folder. In the other cases this
    // folder is missing and the error is expected.
    fs::permissions(p.project / "fonts/inner", fs::perms::owner_all, ignored);
  }
}

// A kill at any moment leaves either the earlier package or the whole new one;
// the work folders that killed runs leave go with the next packing.
TEST(PackProject, AKilledPackLeavesTheEarlierPackageWhole) {
  Packing p;
  // Twelve random pictures of 1.5 MB make 18 MB that hardly compress, so a packing lasts long
  // enough for kills to land inside it.
  Tree project = {{"description.xml", "<theme/>"}};
  for (int i = 0; i < 12; ++i)
    project["com.example.app" + std::to_string(i) + "/res/pic.png"] = test::randomBytes(1500000, 40 + i);
  writeTree(p.project, project);
  const fs::path out = p.dir.path() / "out";
  const fs::path package = out / "Red.mtz";
  const std::string earlier = buildArchive({{"description.xml", "<theme>yesterday</theme>"}});
  // Packs in a process of its own, because a kill must not take the test with it. A negative delay
  // lets the child finish. The earlier package is written anew for each run, as the run before may
  // have replaced it.
  auto packInChild = [&](int killAfterMicroseconds) {
    writeBytes(package, earlier);
    const pid_t child = ::fork();
    // The child must leave through _exit: a normal return would run the fixture's destructor and
    // the rest of the test a second time, in a copy of this process.
    if (child == 0) {
      AppState state{text(p.project), "Red", "", 480, 800, 0};
      packProject(text(package), state, PackContext{});
      ::_exit(0);
    }
    if (killAfterMicroseconds >= 0) {
      ::usleep(static_cast<useconds_t>(killAfterMicroseconds));
      ::kill(child, SIGKILL);
    }
    // Waiting makes sure the child is gone before its files are looked at. It also keeps the
    // process number taken, so a kill that comes after the child has finished hits nothing else.
    int status = 0;
    ::waitpid(child, &status, 0);
  };
  // The undisturbed run measures how long a packing takes on this machine, and the kills are
  // spread over that time.
  const auto start = std::chrono::steady_clock::now();
  packInChild(-1);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(unzipTestPasses(package));
  const std::string complete = readBytes(package);

  int earlierKept = 0;
  for (int step = 1; step <= 10; ++step) {
    SCOPED_TRACE(step);
    // Tenths of the measured time: if a whole run took 500000 microseconds, step 3 kills after
    // 150000 and step 10 at about the end.
    packInChild(static_cast<int>(whole.count() * step / 10));
    const std::string now = readBytes(package);
    // A new package is compared by entry names and not by bytes, since folder entries inside
    // component archives carry the time they were made.
    if (now == earlier) ++earlierKept;
    else EXPECT_EQ(namesOf(zipFileEntries(package)), namesOf(test::zipEntries(complete)));
    EXPECT_TRUE(now == earlier || unzipTestPasses(package));
  }
  // Without this the loop would pass even if each packing had finished before its kill, and
  // nothing would have been tested.
  EXPECT_GT(earlierKept, 0) << "some kills came before the end";
  // This packing runs in the test process to its end and has to clear away the work folders of the
  // killed runs as well as its own.
  EXPECT_EQ(p.pack(package).end, PackEnd::Done);
  EXPECT_EQ(namesIn(out), std::set<std::string>{"Red.mtz"}) << "what the killed runs left is gone";
}

// Each packing builds in a folder of its own: two of one project at once each
// end with a whole package or a failure, into one package path or two.
TEST(PackProject, TwoPacksAtOnceEachGiveAWholePackageOrAFailure) {
  const test::ThreadCount threads("32");
  Packing p;
  Tree project = {{"description.xml", "<theme/>"}, {"plugin_config.xml", "<plugin/>"}};
  for (int i = 0; i < 8; ++i) {
    const std::string component = "com.example.app" + std::to_string(i);
    project[component + "/theme_values.xml"] = "<v" + std::to_string(i) + "/>";
    project[component + "/res/pic.png"] = test::randomBytes(20000 + 1000 * i, 60 + i);
  }
  for (int i = 0; i < 5; ++i) project["wallpaper/w" + std::to_string(i) + ".jpg"] = test::randomBytes(30000, 80 + i);
  project["gadgets/x.mtz"] = kWidget;
  writeTree(p.project, project);
  const fs::path out = p.dir.path() / "out";
  fs::create_directories(out);
  // A packing with no rival gives the contents the racing ones are held to.
  ASSERT_EQ(p.pack(out / "Reference.mtz").end, PackEnd::Done);
  // Flattens package and components into one map: the picture in the first component gets the key
  // com.example.app0>res/pic.png. Other entries keep their own name and bytes.
  auto contentsBelow = [](const fs::path& package) {
    std::map<std::string, std::string> all;
    // A component archive by what it holds: its folder entries carry the time they were made.
    for (const auto& [name, entry] : zipFileEntries(package)) {
      if (name.rfind("com.example.app", 0) != 0) all[name] = entry.data;
      else
        for (const auto& [inner, innerEntry] : zipEntries(entry.data)) all[name + ">" + inner] = innerEntry.data;
    }
    return all;
  };
  const auto expected = contentsBelow(out / "Reference.mtz");
  // Ten entries lie outside the components: two root files, wallpaper/ with five pictures, and
  // gadgets/ with one widget. Each of the eight components adds three: its values file, res/ and
  // the picture. That makes 34, and a helper that read nothing would stop here instead of
  // comparing empty maps.
  ASSERT_EQ(expected.size(), 10u + 8 * 3);
  fs::remove(out / "Reference.mtz");

  for (int round = 0; round < 30; ++round) {
    for (bool onePath : {true, false}) {
      SCOPED_TRACE(std::to_string(round) + (onePath ? ", one package path" : ", two package paths"));
      const fs::path targets[2] = {out / "Red.mtz", out / (onePath ? "Red.mtz" : "Red2.mtz")};
      // Each thread writes its own slot and the slots are read after both joins, so no lock is
      // needed. The contexts are empty as well, which keeps the fixture's unguarded lists out of
      // the race.
      PackOutcome outcomes[2];
      std::thread packs[2];
      for (int i = 0; i < 2; ++i)
        packs[i] = std::thread([&, i] {
          outcomes[i] = packProjectExplained(text(targets[i]), AppState{text(p.project), "Red", "", 0, 0, 0}, {});
        });
      for (std::thread& t : packs) t.join();
      for (int i = 0; i < 2; ++i) {
        // Losing the race is allowed if it is reported as a failure. Its target is then not read,
        // since with two paths there may be no file there.
        if (!outcomes[i].done()) {
          EXPECT_EQ(outcomes[i].status.rfind("封包失败："_text, 0), 0u) << textToUtf8(outcomes[i].status);
          continue;
        }
        // Where both went to one path, the one renamed last holds it: whole either way.
        EXPECT_EQ(contentsBelow(targets[i]), expected);
      }
      EXPECT_TRUE(outcomes[0].done() || outcomes[1].done()) << "at least one of the two wrote its package";
      // The packages themselves are taken out of the listing, whether both exist or not, and
      // whatever is left over is a leftover.
      std::set<std::string> left = namesIn(out);
      left.erase("Red.mtz");
      left.erase("Red2.mtz");
      EXPECT_EQ(left, std::set<std::string>{}) << "no work folder or temporary file left";
      fs::remove(out / "Red.mtz");
      fs::remove(out / "Red2.mtz");
      // Stops at the first bad round, so that one fault is not reported again by the remaining
      // rounds.
      if (HasFailure()) return;
    }
  }
}

// Asked between the parts, a cancel at any of them ends with "已取消", the
// earlier package as it was and nothing half-written anywhere.
TEST(PackProject, ACancelledPackLeavesTheEarlierPackageAsItWas) {
  Packing p;
  writeTree(p.project, kRedProject);
  const fs::path out = p.dir.path() / "out";
  const fs::path package = out / "Red.mtz";
  const Tree projectBefore = treeOf(p.project);
  // Answers yes at the given question and counts the questions asked. The count starts at one, so
  // a cancelAt of 0 matches none of them and the packing runs through.
  auto packCancellingAt = [&](int cancelAt, int& asked) {
    asked = 0;
    PackContext context;
    context.cancelRequested = [&asked, cancelAt] { return ++asked == cancelAt; };
    return packProjectExplained(text(package), AppState{text(p.project), "Red", "", 0, 0, 0}, context);
  };
  writeBytes(package, "the package from yesterday");
  int asks = 0;
  ASSERT_EQ(packCancellingAt(0, asks).end, PackEnd::Done);
  // Fourteen is the number of root parts that are packed: five files and nine folders, with the
  // checkout folders left aside.
  EXPECT_GE(asks, 14) << "asked before each part of the root and before the package is written";
  // The count from the full run gives the range, so a cancel is tried at each question the packing
  // asks, however many there are.
  for (int at = 1; at <= asks; ++at) {
    SCOPED_TRACE(at);
    // The full run above replaced the package, so the old bytes are put back before they are
    // compared.
    writeBytes(package, "the package from yesterday");
    int asked = 0;
    const PackOutcome outcome = packCancellingAt(at, asked);
    EXPECT_EQ(outcome.end, PackEnd::Cancelled);
    EXPECT_EQ(outcome.status, "已取消"_text);
    // The callback says yes just once; a packing that asked again would get a no and might carry
    // on.
    EXPECT_EQ(asked, at) << "no more work after the cancel";
    EXPECT_EQ(readBytes(package), "the package from yesterday");
    EXPECT_EQ(namesIn(out), std::set<std::string>{"Red.mtz"});
  }
  EXPECT_EQ(treeOf(p.project), projectBefore);
}

}  // namespace
}  // namespace quillora
