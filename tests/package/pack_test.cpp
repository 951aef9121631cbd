#include "package/pack.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "package/unpack.h"
#include "package/zip_writer.h"
#include "project/encoding.h"
#include "package/zip_test_support.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "support/small_mount.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::buildArchive;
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

std::set<std::string> namesOf(const std::map<std::string, ReadEntry>& entries) {
  std::set<std::string> names;
  for (const auto& [name, entry] : entries) names.insert(name);
  return names;
}

std::map<std::string, std::string> contentsOf(const std::map<std::string, ReadEntry>& entries) {
  std::map<std::string, std::string> contents;
  for (const auto& [name, entry] : entries) contents[name] = entry.data;
  return contents;
}

struct Packing {
  ScratchFolder dir;
  fs::path project = dir.path() / "prog" / "themes" / "Red";
  std::vector<Text> statuses;
  std::vector<std::pair<Text, Text>> copies;
  bool withCallbacks = true;

  void pack(const Text& package, const Text& projectFolder) {
    AppState state{projectFolder, "Red", "", 480, 800, 0};
    PackContext context;
    if (withCallbacks) {
      context.setStatus = [this](const Text& status) { statuses.push_back(status); };
      context.copyFolder = [this](const Text& from, const Text& to) {
        copies.emplace_back(from, to);
        fs::copy(textToUtf8(from), textToUtf8(to), fs::copy_options::recursive);
      };
    }
    packProject(package, state, context);
  }
  void pack(const fs::path& package) { pack(text(package), text(project)); }
};

const Tree kRedProject = {
    {"description.xml", "<theme><title>Red</title></theme>"},
    {"Wallpaper/Default.JPG", "\xFF\xD8 wallpaper"},
    {"Wallpaper/Sub/Lock.png", "\x89PNG lock"},
    {"boots/bootanimation.zip", "PK\x03\x04 stored, not deflated"},
    {"Com.Android.Contacts/theme_values.xml", "<MIUI_Theme_Values/>"},
    {"Com.Android.Contacts/res/a.png", "\x89PNG a"},
    {"framework-res/", ""},
    {"icons/a.png", "in icons"},
    {"icons.zip/b.png", "in icons.zip"},
    {"preview.png", "root picture"},
    {"notes.txt", "root notes"},
    {"temp/left-over.txt", "from an interrupted run"},
    {".git/config", "the author's checkout"},
    {".svn/entries", "an older checkout"},
    {".hg/store/data", "and another"},
};

TEST(PackProject, BuildsThePackageFromTheProjectsFolders) {
  for (bool withCallbacks : {true, false}) {
    SCOPED_TRACE(withCallbacks ? "with the window's callbacks" : "with none");
    Packing p;
    p.withCallbacks = withCallbacks;
    writeTree(p.project, kRedProject);
    const fs::path package = p.project.parent_path() / "Red.mtz";
    writeBytes(package, buildArchive({{"old-entry.txt", "from the package before"}}));
    Tree projectAfter = treeOf(p.project);
    projectAfter.erase("temp/");
    projectAfter.erase("temp/left-over.txt");

    p.pack(package);

    const auto entries = zipFileEntries(package);
    EXPECT_EQ(namesOf(entries), (std::set<std::string>{"description.xml", "com.android.contacts", "framework-res",
                                                      "icons", "icons.zip", "wallpaper/", "wallpaper/Default.JPG",
                                                      "wallpaper/Sub/", "wallpaper/Sub/Lock.png", "boots/",
                                                      "boots/bootanimation.zip"}));
    if (entries.size() != 11) continue;
    EXPECT_EQ(entries.at("description.xml").data, kRedProject.at("description.xml"));
    EXPECT_EQ(entries.at("wallpaper/Sub/Lock.png").data, "\x89PNG lock");
    EXPECT_EQ(entries.at("boots/bootanimation.zip").method, 0);
    EXPECT_EQ(entries.at("com.android.contacts").method, 8);
    EXPECT_EQ(contentsOf(zipEntries(entries.at("com.android.contacts").data)),
              (std::map<std::string, std::string>{{"theme_values.xml", "<MIUI_Theme_Values/>"},
                                                  {"res/", ""},
                                                  {"res/a.png", "\x89PNG a"}}));
    EXPECT_EQ(entries.at("framework-res").data.size(), 22u) << "an empty component";
    EXPECT_EQ(contentsOf(zipEntries(entries.at("icons").data)),
              (std::map<std::string, std::string>{{"a.png", "in icons"}}));
    EXPECT_EQ(contentsOf(zipEntries(entries.at("icons.zip").data)),
              (std::map<std::string, std::string>{{"b.png", "in icons.zip"}}));

    EXPECT_TRUE(unzipTestPasses(package));
    writeBytes(p.dir.path() / "inner.zip", entries.at("com.android.contacts").data);
    EXPECT_TRUE(unzipTestPasses(p.dir.path() / "inner.zip"));

    EXPECT_EQ(treeOf(p.project), projectAfter) << "the project is as it was, without its work folder";

    if (!withCallbacks) continue;
    using Copies = std::set<std::pair<Text, Text>>;
    EXPECT_EQ(Copies(p.copies.begin(), p.copies.end()),
              (Copies{{text(p.project / "Wallpaper"), text(p.project / "temp" / "wallpaper")},
                      {text(p.project / "boots"), text(p.project / "temp" / "boots")}}));
    EXPECT_EQ(p.copies.size(), 2u);
    ASSERT_GE(p.statuses.size(), 3u);
    EXPECT_EQ(p.statuses.front(), text(package));
    EXPECT_EQ(p.statuses[p.statuses.size() - 2], "压缩主题包");
    EXPECT_EQ(p.statuses.back(), "封包完成");
    const std::set<Text> steps(p.statuses.begin() + 1, p.statuses.end() - 2);
    EXPECT_EQ(steps, (std::set<Text>{"复制wallpaper", "复制boots", "压缩com.android.contacts", "压缩framework-res",
                                     "压缩icons", "压缩icons.zip"}));
    EXPECT_EQ(p.statuses.size(), 9u);
  }
}

TEST(PackProject, RefusesAPackageThatWouldBeWrittenIntoTheWorkFolder) {
  Packing p;
  writeTree(p.project, kRedProject);
  fs::create_symlink(p.project / "temp", p.dir.path() / "link-to-temp");
  const Tree before = treeOf(p.dir.path());
  struct Case {
    Text package, projectFolder, status;
  };
  const Text project = text(p.project);
  const Case cases[] = {
      {project + "/temp/Red.mtz", project, "不能将主题包保存到工程的temp目录中！"},
      {project + "/temp", project, "不能将主题包保存到工程的temp目录中！"},
      {project + "/wallpaper/../temp/Red.mtz", project, "不能将主题包保存到工程的temp目录中！"},
      {text(p.dir.path() / "link-to-temp" / "Red.mtz"), project, "不能将主题包保存到工程的temp目录中！"},
      {project + "/temp/Red.mtz", project + "/", "不能将主题包保存到工程的temp目录中！"},
      {text(p.dir.path() / "Red.mtz"), "", "没有可封包的工程！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    p.statuses.clear();
    p.pack(c.package, c.projectFolder);
    EXPECT_EQ(p.statuses, std::vector<Text>{c.status});
    EXPECT_EQ(treeOf(p.dir.path()), before) << "nothing is written or deleted";
  }
}

std::set<Text> splitNames(const Text& list) {
  std::set<Text> names;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = list.find("、", start);
    names.insert(list.substr(start, at == Text::npos ? Text::npos : at - start));
    if (at == Text::npos) return names;
    start = at + Text("、").size();
  }
}

// Names and sizes below a folder: a 4 GiB sparse file is not read to compare it.
std::map<std::string, std::uintmax_t> shapeOf(const fs::path& root) {
  std::map<std::string, std::uintmax_t> shape;
  if (!fs::exists(root)) return shape;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
       it != fs::end(it); ++it)
    shape[fs::relative(it->path(), root).string()] = it->is_regular_file() ? it->file_size() : 0;
  return shape;
}

// Each fault ends in a failure that names what failed; the earlier package, the
// project and the folder the package goes to are as they were.
TEST(PackProject, AFaultEndsInAFailureNamingWhatFailed) {
  const bool rootUser = ::geteuid() == 0;
  struct Case {
    const char* what;
    Tree extra;              // added to the project
    std::vector<const char*> named;  // below the project, or "@package"/"@project"
    bool ordinaryUserOnly = false;
    std::function<void(const fs::path& project)> make = nullptr;
    const char* diskSize = nullptr;  // the package goes onto a file system this small
    std::function<void(const Text&, const Text&)> copyFolder = nullptr;
  };
  const std::vector<Case> cases = {
      {"a component that would become the work folder", {{"Temp/theme_values.xml", "<x/>"}}, {"Temp"}},
      {"components that differ only in case",
       {{"Icons/a.png", "upper"}, {"icons/a.png", "lower"}},
       {"Icons", "icons"}},
      {"resource folders that differ only in case",
       {{"Wallpaper/a.jpg", "upper"}, {"wallpaper/b.jpg", "lower"}},
       {"Wallpaper", "wallpaper"}},
      {"a component named like the description", {{"Description.xml/a", "a"}}, {"Description.xml"}},
      {"a component file too large for the format", {}, {"framework-res"}, false,
       [](const fs::path& project) {
         fs::create_directories(project / "framework-res");
         int fd = ::open((project / "framework-res/huge.bin").c_str(), O_WRONLY | O_CREAT, 0644);
         ASSERT_EQ(::ftruncate(fd, 0x100000000LL), 0);
         ::close(fd);
       }},
      {"an unreadable file in a component", {{"framework-res/secret.png", "no"}}, {"framework-res"}, true,
       [](const fs::path& project) { fs::permissions(project / "framework-res/secret.png", fs::perms::none); }},
      {"an unreadable file in a resource folder", {{"fonts/secret.ttf", "no"}}, {"fonts"}, true,
       [](const fs::path& project) { fs::permissions(project / "fonts/secret.ttf", fs::perms::none); }},
      {"an unreadable folder in a resource folder", {{"fonts/inner/a.ttf", "no"}}, {"fonts"}, true,
       [](const fs::path& project) { fs::permissions(project / "fonts/inner", fs::perms::none); }},
      {"a copy that did nothing", {{"boots/boot.zip", "PK"}}, {"boots"}, false, nullptr, nullptr,
       [](const Text&, const Text&) {}},
      {"a full disk under the package", {{"framework-res/noise.bin", test::randomBytes(600000, 5)}},
       {"@package"}, false, nullptr, "size=256k"},
      {"a project folder that is gone", {}, {"@project"}, false,
       [](const fs::path& project) { fs::remove_all(project); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ordinaryUserOnly && rootUser) continue;
    Packing p;
    p.withCallbacks = false;
    writeTree(p.project, merged({{"description.xml", "<theme/>"}, {"framework-res/theme_values.xml", "<v/>"}},
                                c.extra));
    if (c.make) c.make(p.project);
    std::optional<test::SmallMount> disk;
    const fs::path out = p.dir.path() / "out";
    if (c.diskSize) {
      disk.emplace(out, c.diskSize);
      if (!disk->mounted()) continue;  // mounting needs root
    }
    const fs::path package = out / "Red.mtz";
    writeBytes(package, "the package from yesterday");
    const auto projectBefore = shapeOf(p.project);

    AppState state{text(p.project), "Red", "", 480, 800, 0};
    PackContext context;
    context.setStatus = [&p](const Text& status) { p.statuses.push_back(status); };
    context.copyFolder = c.copyFolder;
    packProject(text(package), state, context);

    ASSERT_FALSE(p.statuses.empty());
    const Text failed = "封包失败：";
    const Text& last = p.statuses.back();
    ASSERT_EQ(last.substr(0, failed.size()), failed) << last;
    std::set<Text> expected;
    for (const char* name : c.named)
      expected.insert(std::string(name) == "@package" ? text(package)
                      : std::string(name) == "@project" ? text(p.project)
                                                        : text(p.project / name));
    EXPECT_EQ(splitNames(last.substr(failed.size())), expected);
    EXPECT_EQ(readBytes(package), "the package from yesterday");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 1) << "nothing left beside the package";
    EXPECT_EQ(shapeOf(p.project), projectBefore) << "no work folder left, nothing else changed";
    std::error_code ignored;  // so that the scratch folder can go
    fs::permissions(p.project / "fonts/inner", fs::perms::owner_all, ignored);
  }
}

// A kill at any moment leaves either the earlier package or the whole new one.
TEST(PackProject, AKilledPackLeavesTheEarlierPackageWhole) {
  Packing p;
  Tree project = {{"description.xml", "<theme/>"}};
  for (int i = 0; i < 12; ++i)
    project["com.example.app" + std::to_string(i) + "/res/pic.png"] = test::randomBytes(1500000, 40 + i);
  writeTree(p.project, project);
  const fs::path package = p.dir.path() / "Red.mtz";
  const std::string earlier = buildArchive({{"description.xml", "<theme>yesterday</theme>"}});
  auto packInChild = [&](int killAfterMicroseconds) {
    writeBytes(package, earlier);
    const pid_t child = ::fork();
    if (child == 0) {
      AppState state{text(p.project), "Red", "", 480, 800, 0};
      packProject(text(package), state, PackContext{});
      ::_exit(0);
    }
    if (killAfterMicroseconds >= 0) {
      ::usleep(static_cast<useconds_t>(killAfterMicroseconds));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
  };
  const auto start = std::chrono::steady_clock::now();
  packInChild(-1);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(unzipTestPasses(package));
  const std::string complete = readBytes(package);

  int earlierKept = 0;
  for (int step = 1; step <= 10; ++step) {
    SCOPED_TRACE(step);
    packInChild(static_cast<int>(whole.count() * step / 10));
    const std::string now = readBytes(package);
    if (now == earlier) ++earlierKept;
    else EXPECT_EQ(namesOf(zipFileEntries(package)), namesOf(test::zipEntries(complete)));
    EXPECT_TRUE(now == earlier || unzipTestPasses(package));
  }
  EXPECT_GT(earlierKept, 0) << "some kills came before the end";
}

// A package packed from the project that a package was unpacked to holds the
// same description, resource folders and component contents.
TEST(PackProject, RoundTripKeepsDescriptionResourcesAndComponents) {
  ScratchFolder dir;
  const fs::path program = test::makeProgramFolder(dir.path() / "prog");
  const fs::path root = dir.path() / "first";
  writeTree(root, {{"description.xml", "<theme><author>A</author></theme>"},
                   {"wallpaper/default_wallpaper.jpg", std::string(5000, '\x42') + "\xFF\xD8"},
                   {"wallpaper/\xE5\x9B\xBE\xE6\xA0\x87.png", "chinese name"},
                   {"fonts/Roboto-Regular.ttf", std::string(3000, '\x01')},
                   {"boots/bootanimation.zip", buildArchive({{"part0/1.png", "frame"}})},
                   {"notes.txt", "dropped: a root file"},
                   {"extra/file.txt", "comes back as a component"}});
  const Tree contacts = {{"theme_values.xml", "<MIUI_Theme_Values>x</MIUI_Theme_Values>"},
                         {"res/", ""},
                         {"res/drawable-xhdpi/", ""},
                         {"res/drawable-xhdpi/b.png", "\x89PNG b"},
                         {"res/empty/", ""}};
  writeTree(dir.path() / "contacts", contacts);
  ASSERT_EQ(compressPath(text(dir.path() / "contacts"), text(root / "com.android.contacts")), 1);
  writeTree(dir.path() / "home", {{"theme_values.xml", "<home/>"}});
  ASSERT_EQ(compressPath(text(dir.path() / "home"), text(root / "com.miui.home")), 1);
  const fs::path first = dir.path() / "Red.mtz";
  ASSERT_EQ(compressPath(text(root), text(first)), 1);

  AppState state;
  UnpackContext unpackContext;
  unpackContext.programFolder = text(program);
  ASSERT_EQ(unpackPackage(text(first), state, unpackContext), 1);
  const fs::path second = dir.path() / "Red-again.mtz";
  packProject(text(second), state, PackContext{});

  auto before = zipFileEntries(first);
  auto after = zipFileEntries(second);
  ASSERT_TRUE(unzipTestPasses(second));
  for (const char* component : {"com.android.contacts", "com.miui.home"}) {
    SCOPED_TRACE(component);
    ASSERT_TRUE(after.count(component));
    writeBytes(dir.path() / "inner.zip", after.at(component).data);
    EXPECT_TRUE(unzipTestPasses(dir.path() / "inner.zip"));
    EXPECT_EQ(contentsOf(zipEntries(after.at(component).data)), contentsOf(zipEntries(before.at(component).data)));
    before.erase(component);
    after.erase(component);
  }
  ASSERT_TRUE(after.count("extra"));
  EXPECT_EQ(contentsOf(zipEntries(after.at("extra").data)),
            (std::map<std::string, std::string>{{"file.txt", "comes back as a component"}}));
  after.erase("extra");
  for (const char* gone : {"notes.txt", "extra/", "extra/file.txt"}) before.erase(gone);
  EXPECT_EQ(contentsOf(after), contentsOf(before));
  EXPECT_EQ(after.at("boots/bootanimation.zip").method, 0);
}

}  // namespace
}  // namespace quillora
