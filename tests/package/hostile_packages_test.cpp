// Packages made to escape the project they are unpacked into, and projects whose
// links point outside them. Whatever the package holds, nothing outside the
// project changes, no link is left in it, and the user's projects survive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "app/headless_verbs.h"
#include "package/pack.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "zip/zip_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::EntrySpec;
using test::buildArchive;
using test::readBytes;
using test::ScratchFolder;
using test::Tree;
using test::treeOf;
using test::writeBytes;
using test::writeTree;
using test::zipEntries;
using test::zipFileEntries;

constexpr std::uint32_t kFolder = 0x41C00010;
constexpr std::uint32_t kLink = 0xA1FF0000;  // Unix mode 0120777

const Text kInvalidName = "主题包文件名无效！"_text;
const Text kCancelled = "用户取消"_text;
const Text kNoDescription = "未找到description.xml，非法的mtz文件！"_text;

using test::text;

// Every payload a package tries to smuggle out carries this name, unique to the
// run, so that it can be looked for in every folder above the project.
const std::string& marker() {
  static const std::string name = "quillora-escaped-" + std::to_string(::getpid());
  return name;
}

std::string climb(int levels) {
  std::string up;
  for (int i = 0; i < levels; ++i) up += "../";
  return up;
}

// The same archive as if made on Windows: host 0 in "version made by", where
// Info-ZIP takes "\" for a separator.
std::string madeOnWindows(std::string archive) {
  for (std::size_t at = archive.find("PK\x01\x02"); at != std::string::npos; at = archive.find("PK\x01\x02", at + 4)) {
    archive[at + 4] = 20;
    archive[at + 5] = 0;
  }
  return archive;
}

const Tree kOldProject = {{"description.xml", "<title>Old</title>"},
                          {"notes.txt", "the user's notes"},
                          {"com.android.contacts/", ""},
                          {"com.android.contacts/theme_values.xml", "<MIUI_Theme_Values/>"}};

// A program folder with its tool link, another project, and things of the
// user's outside the themes folder: a sentinel file and a sibling folder.
struct World {
  ScratchFolder dir;
  fs::path program = dir.path() / "home" / "prog";
  fs::path themes = program / "themes";
  fs::path downloads = dir.path() / "dl";
  fs::path outside = dir.path() / "outside";
  fs::path sentinel = dir.path() / "sentinel.txt";
  std::vector<Text> statuses, questions;
  bool answer = false;
  AppState state{"/old/project", "Old", "", 480, 800, 0};

  World() {
    test::makeProgramFolder(program);
    fs::create_directories(downloads);
    writeTree(themes / "Other", {{"description.xml", "<title>Other</title>"}, {"other.txt", "o"}});
    writeTree(outside, {{"keep.txt", "outside the program"}, {"sub/deeper.txt", "deeper"}});
    writeBytes(sentinel, "sentinel");
  }

  int unpack(const fs::path& package) {
    UnpackContext context;
    context.programFolder = text(program);
    context.setStatus = [this](const Text& status) { statuses.push_back(status); };
    context.askReplace = [this](const Text& question) {
      questions.push_back(question);
      return answer;
    };
    return unpackPackage(text(package), state, context);
  }
};

Tree without(const Tree& tree, const std::string& prefix) {
  Tree rest;
  for (const auto& [name, data] : tree)
    if (name.rfind(prefix, 0) != 0) rest[name] = data;
  return rest;
}

// The names in the tree that hold the given part.
std::set<std::string> namesWith(const Tree& tree, const std::string& part) {
  std::set<std::string> names;
  for (const auto& [name, data] : tree)
    if (name.find(part) != std::string::npos) names.insert(name);
  return names;
}

bool hasLink(const Tree& tree) {
  for (const auto& [name, data] : tree)
    if (!name.empty() && name.back() == '@') return true;
  return false;
}

// The marker directly in any folder from the project's parent up to the root;
// a hit is removed so that it cannot confuse a later run.
std::vector<std::string> escapesAbove(const fs::path& project) {
  std::vector<std::string> found;
  for (fs::path folder = project.parent_path();; folder = folder.parent_path()) {
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
      if (it->path().filename().string().find(marker()) != std::string::npos) {
        found.push_back(it->path().string());
        fs::remove_all(it->path(), error);
      }
    if (folder == folder.root_path()) break;
  }
  return found;
}

struct Row {
  const char* what;
  std::string file;  // the package's file name in the downloads folder
  std::function<std::string(const World&)> package;
  int result;
  Text failure;                // the last status when the result is 0
  bool markerInside = false;   // a refusal for safety: the tool would have written the payload inside
};

std::string withDescription(std::vector<EntrySpec> entries, bool windows = false) {
  entries.insert(entries.begin(), EntrySpec{"description.xml", "<title>Hostile</title>"});
  const std::string archive = buildArchive(entries);
  return windows ? madeOnWindows(archive) : archive;
}

std::function<std::string(const World&)> hostile(std::vector<EntrySpec> entries, bool windows = false) {
  return [=](const World&) { return withDescription(entries, windows); };
}

// A valid package of a few entries, for cutting short.
std::string wholePackage() {
  return buildArchive({{"description.xml", "<title>Whole</title>"},
                         {"wallpaper/", "", kFolder},
                         {"wallpaper/default_wallpaper.jpg", std::string(400, 'w')},
                         {"com.android.contacts", buildArchive({{"theme_values.xml", "<MIUI_Theme_Values/>"}})}});
}

// The status of a package that did not come out whole.
Text failed(const std::string& entry, const Text& reason) { return "解包失败："_text + entry + "："_text + reason; }
const Text kUnsafe = "不安全的文件名"_text;
const Text kCannotWrite = "无法写入"_text;

std::vector<Row> rows() {
  const std::string m = marker();
  return {
      // Traversal, in every spelling the tool or our reader might meet: the
      // package is refused whole, and the tool never gets it.
      {"../x", "Red.mtz", hostile({{"../" + m, "escaped"}}), 0, failed("../" + m, kUnsafe), true},
      {"a/../../x", "Red.mtz", hostile({{"a/../../" + m, "escaped"}}), 0, failed("a/../../" + m, kUnsafe), true},
      {"..\\x", "Red.mtz", hostile({{"..\\" + m, "escaped"}}), 0, failed("..\\" + m, kUnsafe), true},
      {"a\\..\\..\\x", "Red.mtz", hostile({{"a\\..\\..\\" + m, "escaped"}}), 0, failed("a\\..\\..\\" + m, kUnsafe),
       true},
      {"./../x", "Red.mtz", hostile({{"./../" + m, "escaped"}}), 0, failed("./../" + m, kUnsafe), true},
      {"a name ending in ..", "Red.mtz", hostile({{m + "/..", "escaped"}, {m + "/../..", "escaped"}}), 0,
       failed(m + "/..", kUnsafe), true},
      {"a folder entry ending in ..", "Red.mtz", hostile({{m + "/../../", "", kFolder}}), 0,
       failed(m + "/../../", kUnsafe), true},
      {"mixed separators", "Red.mtz",
       hostile({{"a/..\\../" + m, "escaped"}, {"..\\../" + m + "2", "escaped"}, {"../..\\" + m + "3", "escaped"}}), 0,
       failed("a/..\\../" + m, kUnsafe), true},
      {"climbing to the root", "Red.mtz", hostile({{climb(40) + m, "escaped"}}), 0, failed(climb(40) + m, kUnsafe),
       true},
      {"into another project", "Red.mtz", hostile({{"../Other/description.xml", "hijacked"}}), 0,
       failed("../Other/description.xml", kUnsafe)},
      {"backslashes in an archive made on Windows", "Red.mtz",
       hostile({{"..\\" + m, "escaped"}, {"a\\..\\..\\" + m + "2", "escaped"}, {"..\\..\\..\\..\\" + m + "3", "e"}},
               true),
       0, failed("..\\" + m, kUnsafe), true},
      // Absolute names and drive letters.
      {"/abs", "Red.mtz", hostile({{"/" + m, "escaped"}}), 0, failed("/" + m, kUnsafe), true},
      {"\\abs", "Red.mtz", hostile({{"\\" + m, "escaped"}}), 0, failed("\\" + m, kUnsafe), true},
      {"the sentinel's absolute path", "Red.mtz",
       [](const World& w) { return withDescription({{w.sentinel.string(), "overwritten"}}); }, 0, ""},
      {"C:x", "Red.mtz", hostile({{"C:" + m, "escaped"}}), 0, failed("C:" + m, kUnsafe), true},
      {"C:\\x", "Red.mtz", hostile({{"C:\\" + m, "escaped"}}), 0, failed("C:\\" + m, kUnsafe), true},
      {"c:/x", "Red.mtz", hostile({{"c:/" + m, "escaped"}}), 0, failed("c:/" + m, kUnsafe), true},
      {"C:\\x made on Windows", "Red.mtz", hostile({{"C:\\" + m, "escaped"}}, true), 0, failed("C:\\" + m, kUnsafe),
       true},
      // Symbolic links: a link entry is written as a plain file, so nothing
      // can be written below it and the package does not come out whole.
      {"a link to a folder outside, then a file below it", "Red.mtz",
       [m](const World& w) {
         return withDescription({{"l", w.outside.string(), kLink}, {"l/" + m, "escaped"}});
       },
       0, failed("l/" + m, kCannotWrite)},
      {"a relative link outside, then a file below it", "Red.mtz",
       hostile({{"l", "../../../../outside", kLink}, {"l/" + m, "escaped"}, {"l/keep.txt", "overwritten"}}), 0,
       failed("l/" + m, kCannotWrite)},
      {"a link, a folder below it and a file in that", "Red.mtz",
       [m](const World& w) {
         return withDescription({{"l", w.outside.string(), kLink}, {"l/sub/", "", kFolder}, {"l/sub/" + m, "e"}});
       },
       0, failed("l/sub/", kCannotWrite)},
      {"a link alone", "Red.mtz", [](const World& w) { return withDescription({{"l", w.outside.string(), kLink}}); },
       1, ""},
      // The unsafe name after the link does not hand the package to the tool,
      // which would make the link.
      {"description.xml a link to a file outside, then an unsafe name", "Red.mtz",
       [m](const World& w) {
         return buildArchive({{"description.xml", w.sentinel.string(), kLink}, {"../" + m, "escaped"}});
       },
       0, failed("../" + m, kUnsafe), true},
      // Component archives that are hostile themselves.
      {"a component archive with traversal", "Red.mtz",
       hostile({{"com.evil", buildArchive({{"theme_values.xml", "<MIUI_Theme_Values/>"},
                                             {"../" + m, "escaped"},
                                             {"../../Other/description.xml", "hijacked"},
                                             {"/" + m + "2", "escaped"},
                                             {"..\\" + m + "3", "escaped"},
                                             {climb(40) + m + "4", "escaped"}})}}),
       0, failed("com.evil/../" + m, kUnsafe), true},
      {"a component archive with a link and a file below it", "Red.mtz",
       [m](const World& w) {
         return withDescription(
             {{"com.evil", buildArchive({{"l", w.outside.string(), kLink}, {"l/" + m, "escaped"}})}});
       },
       0, failed("com.evil/l/" + m, kCannotWrite)},
      {"a component archive cut short", "Red.mtz",
       [](const World&) {
         const std::string component = buildArchive({{"theme_values.xml", std::string(300, 'v')}});
         return withDescription({{"com.cut", component.substr(0, component.size() / 2)}});
       },
       0, failed("com.cut", "解压工具无法解出"_text)},
      // Packages cut short.
      {"a package cut in half", "Red.mtz",
       [](const World&) {
         const std::string whole = wholePackage();
         return whole.substr(0, whole.size() / 2);
       },
       0, kNoDescription},
      {"a package without its last byte", "Red.mtz",
       [](const World&) {
         const std::string whole = wholePackage();
         return whole.substr(0, whole.size() - 1);
       },
       0, failed("Red.mtz", "条目头部损坏"_text)},
      {"a package of four bytes", "Red.mtz", [](const World&) { return std::string("PK\x03\x04", 4); }, 0,
       kNoDescription},
      // Bombs and names that packing would misread.
      {"a thousand entries sharing one local header", "Red.mtz",
       [](const World&) {
         std::string one = buildArchive({{"description.xml", std::string(5000, 'd')}});
         const std::size_t at = one.find("PK\x01\x02", 0, 4);
         const std::string central = one.substr(at, one.size() - 22 - at);
         std::string out = one.substr(0, at), directory;
         for (int i = 0; i < 1000; ++i) directory += central;
         out += directory + one.substr(one.size() - 22);
         const auto put = [&out](std::size_t offset, std::uint32_t value, int bytes) {
           for (int b = 0; b < bytes; ++b) out[out.size() - 22 + offset + b] = static_cast<char>(value >> (8 * b));
         };
         put(8, 1000, 2);
         put(10, 1000, 2);
         put(12, static_cast<std::uint32_t>(directory.size()), 4);
         return out;
       },
       0, failed("Red.mtz", "条目数据相互重叠"_text)},
      // Packing works outside the project: a folder of this name is the author's like any other.
      {"a component named Temp", "Red.mtz",
       hostile({{"Temp", buildArchive({{"theme_values.xml", "<MIUI_Theme_Values/>"}})}}), 1, ""},
      {"a description.xml that is an archive", "Red.mtz",
       [](const World&) { return buildArchive({{"description.xml", buildArchive({{"a", "a"}})}}); }, 0,
       kNoDescription},
      // Names that leave no project name, or one that looks like a path.
      {".mtz", ".mtz", [](const World&) { return wholePackage(); }, 0, kInvalidName},
      {"noext", "noext", [](const World&) { return wholePackage(); }, 0, kInvalidName},
      {"..mtz", "..mtz", [](const World&) { return wholePackage(); }, 0, kInvalidName},
      {"a file name with backslashes and dots", "..\\..\\Red.mtz", [](const World&) { return wholePackage(); }, 1,
       ""},
  };
}

// Where the project of a package file name would be, and the name it gets.
std::string projectNameOf(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(0, dot);
}

TEST(HostilePackages, NothingEscapesTheProjectAndNothingOfTheUsersIsLost) {
  ASSERT_TRUE(fs::exists("/usr/bin/unzip")) << "the extractor tool (Debian package unzip) must be installed";
  enum class Earlier { None, AnsweredYes, AnsweredNo };
  for (const Row& row : rows()) {
    for (Earlier earlier : {Earlier::None, Earlier::AnsweredYes, Earlier::AnsweredNo}) {
      SCOPED_TRACE(std::string(row.what) + (earlier == Earlier::None          ? ""
                                            : earlier == Earlier::AnsweredYes ? ", over a project, Yes"
                                                                              : ", over a project, No"));
      World w;
      const std::string name = projectNameOf(row.file);
      const bool validName = !name.empty() && name != ".";
      // Without a name of its own the project would be the themes folder: give
      // that a description.xml, so that a question about it could be asked.
      const fs::path project = validName ? w.themes / name : w.themes;
      if (earlier != Earlier::None) {
        if (validName) writeTree(project, kOldProject);
        else writeBytes(w.themes / "description.xml", "<title>themes</title>");
      }
      w.answer = earlier == Earlier::AnsweredYes;
      writeBytes(w.downloads / row.file, row.package(w));
      const Tree before = treeOf(w.dir.path());

      const int result = w.unpack(w.downloads / row.file);

      const int expected = earlier == Earlier::AnsweredNo && validName ? 0 : row.result;
      EXPECT_EQ(result, expected);
      const Tree after = treeOf(w.dir.path());
      EXPECT_EQ(readBytes(w.sentinel), "sentinel");
      EXPECT_EQ(treeOf(w.outside), (Tree{{"keep.txt", "outside the program"}, {"sub/", ""},
                                         {"sub/deeper.txt", "deeper"}}));
      EXPECT_EQ(treeOf(w.themes / "Other"), (Tree{{"description.xml", "<title>Other</title>"}, {"other.txt", "o"}}));
      EXPECT_EQ(escapesAbove(project), std::vector<std::string>{});
      EXPECT_FALSE(hasLink(without(after, "home/prog/unzip@")));

      const bool asked = earlier != Earlier::None && validName;
      EXPECT_EQ(w.questions.size(), asked ? 1u : 0u);
      if (w.statuses.empty()) {
        ADD_FAILURE() << "no status shown";
        continue;
      }
      if (result == 0) {
        // A refused package, or a No, changes nothing at all, not even inside.
        EXPECT_EQ(after, before);
        // The sentinel's path is only known per run.
        const Text failure = row.failure.empty() ? failed(w.sentinel.string(), kUnsafe) : row.failure;
        EXPECT_EQ(w.statuses.back(), earlier == Earlier::AnsweredNo && validName ? kCancelled : failure);
        EXPECT_EQ(w.state.projectFolder, "/old/project");
        continue;
      }
      // Accepted: only the project changed, and it is a project.
      const std::string inProject = project.lexically_relative(w.dir.path()).string() + "/";
      EXPECT_EQ(without(after, inProject), without(before, inProject));
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(project / "description.xml")));
      EXPECT_EQ(w.state.projectFolder, text(project));
      EXPECT_EQ(w.state.projectName, textFromUtf8(name));
      if (w.statuses.size() >= 2) {
        EXPECT_EQ(w.statuses[0], "创建目录..."_text);
        EXPECT_EQ(w.statuses[1], "正在解压"_text + textFromUtf8(name) + ".mtz");
      }
      for (const Text& status : w.statuses) EXPECT_TRUE(status != kNoDescription && status != kInvalidName) << status;
      if (earlier == Earlier::AnsweredYes) {
        EXPECT_FALSE(fs::exists(project / "notes.txt")) << "replaced on Yes";
      }
      // After a refusal for safety the tool never runs: it would keep the
      // payload with its climbing parts dropped.
      if (row.markerInside) {
        EXPECT_EQ(namesWith(treeOf(project), marker()), std::set<std::string>{});
      }
    }
  }
}

// Packages damaged part-way, through the headless verb: each fails whole, on
// exit code 1 with the entry and the reason, and leaves no project, or the
// earlier one exactly as it was, and nothing of its own in the themes folder.
TEST(HostilePackages, ADamagedPackageFailsWholeAndKeepsTheEarlierProject) {
  ASSERT_TRUE(fs::exists("/usr/bin/unzip")) << "the extractor tool (Debian package unzip) must be installed";
  std::vector<EntrySpec> wallpapers;
  for (int i = 1; i <= 80; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "wallpaper/w%02d.jpg", i);
    EntrySpec e = test::fileEntry(name, test::noise(3000, static_cast<unsigned>(i)), i % 2 ? 0 : 8);
    if (i == 41) e.crc = 1;
    wallpapers.push_back(e);
  }
  EntrySpec lying = test::fileEntry("fonts/a.ttf", std::string(1 << 20, '\0'));
  lying.size = 1000;
  std::string longName;  // 100 characters: 200 bytes in the code page, 300 on disk
  for (int i = 0; i < 100; ++i) longName += "长"_text;
  // A component whose folder entry has no folder attributes: only the tool takes it.
  const std::string forTheTool = buildArchive({test::folderEntry("a/", 0), test::fileEntry("a/x.xml", "<x/>")});
  std::vector<EntrySpec> toolComponents;
  for (int i = 0; i < 65; ++i) toolComponents.push_back({"com.tool" + std::to_string(100 + i), forTheTool});

  struct Case {
    const char* what;
    std::vector<EntrySpec> entries;  // after description.xml
    std::string entry;               // the entry named, or its beginning where threads decide
    Text reason;
    bool exactEntry = true;
  };
  const std::vector<Case> cases = {
      {"a CRC-32 error in the 41st of 80 wallpapers", wallpapers, "wallpaper/w41.jpg", "数据校验错误"_text},
      {"an entry inflating far past its declared size", {{"fonts/b.ttf", "b"}, lying, {"fonts/c.ttf", "c"}},
       "fonts/a.ttf", "条目大小与数据不符"_text},
      {"a name too long for the disk", {{"wallpaper/a.jpg", "a"}, {"wallpaper/" + longName, "long"}},
       "wallpaper/" + longName, "文件名过长"_text},
      {"a name climbing out", {{"wallpaper/a.jpg", "a"}, {"../x", "x"}, {"wallpaper/b.jpg", "b"}}, "../x",
       "不安全的文件名"_text},
      {"more components for the tool than it may take", toolComponents, "com.tool1", "需要解压工具的组件超过64个"_text,
       false},
  };
  for (const Case& c : cases) {
    for (const bool earlier : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (earlier ? ", over a project" : ""));
      ScratchFolder dir;
      const fs::path program = test::makeProgramFolder(dir.path() / "prog"), themes = program / "themes";
      if (earlier) writeTree(themes / "Red", kOldProject);
      const Tree before = treeOf(themes);
      writeBytes(dir.path() / "Red.mtz", withDescription(c.entries));

      std::ostringstream out, err;
      const int code = unpackVerb(text(dir.path() / "Red.mtz"), text(program), Text(), true, out, err);

      EXPECT_EQ(code, exitFailure);
      const std::string said = err.str();
      const std::string prefix = textToUtf8("解包失败："_text + c.entry), suffix = textToUtf8("："_text + c.reason) + "\n";
      EXPECT_TRUE(c.exactEntry ? said == prefix + suffix
                               : said.rfind(prefix, 0) == 0 && said.size() > suffix.size() &&
                                     said.compare(said.size() - suffix.size(), suffix.size(), suffix) == 0)
          << said;
      EXPECT_EQ(treeOf(themes), before);
    }
  }
  // The same entries, whole, make a project.
  ScratchFolder dir;
  const fs::path program = test::makeProgramFolder(dir.path() / "prog");
  std::vector<EntrySpec> whole = wallpapers;
  whole[40].crc.reset();
  writeBytes(dir.path() / "Red.mtz", withDescription(whole));
  std::ostringstream out, err;
  EXPECT_EQ(unpackVerb(text(dir.path() / "Red.mtz"), text(program), Text(), true, out, err), exitSuccess) << err.str();
  EXPECT_EQ(treeOf(program / "themes/Red/wallpaper").size(), 80u);
}

// Links in a project being packed: none of them brings what it points at into
// the package, and packing changes nothing outside the project.
TEST(HostilePackages, PackingNeverFollowsALinkOutOfTheProject) {
  const std::string secret = "SECRET-" + std::to_string(::getpid());
  struct Case {
    const char* what;
    std::function<void(const fs::path& project, const fs::path& outside)> links;
    bool packs = true;  // false: packing refuses, and says why
  };
  const Case cases[] = {
      {"links inside resource and component folders, and folders that are links",
       [](const fs::path& project, const fs::path& outside) {
         fs::create_symlink(outside / "secret.txt", project / "wallpaper" / "leak.jpg");
         fs::create_symlink(outside, project / "wallpaper" / "leakdir");
         fs::create_symlink(outside / "secret.txt", project / "com.android.contacts" / "leak.xml");
         fs::create_symlink(outside, project / "com.android.contacts" / "leakdir");
         fs::create_symlink(outside, project / "fonts");
         fs::create_symlink(outside, project / "com.linked");
       }},
      // Once the name of the work folder: a link by it is left as it is.
      {"a folder named temp that is a link to a folder outside",
       [](const fs::path& project, const fs::path& outside) { fs::create_symlink(outside, project / "temp"); }},
      // FAULT: packProject copies description.xml with copyFile, which follows a
      // link, so the contents of the file it points at go into the package.
      {"description.xml a link to a file outside",
       [](const fs::path& project, const fs::path& outside) {
         fs::remove(project / "description.xml");
         fs::create_symlink(outside / "secret.txt", project / "description.xml");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const fs::path project = dir.path() / "themes" / "Red", outside = dir.path() / "outside";
    const fs::path package = dir.path() / "out" / "Red.mtz";
    writeTree(project, {{"description.xml", "<title>Red</title>"},
                        {"wallpaper/default_wallpaper.jpg", "\xFF\xD8 wallpaper"},
                        {"com.android.contacts/theme_values.xml", "<MIUI_Theme_Values/>"}});
    writeTree(outside, {{"secret.txt", secret}, {"more/secret.txt", secret}});
    fs::create_directories(package.parent_path());
    c.links(project, outside);
    Tree before = treeOf(dir.path());

    AppState state{text(project), "Red", "", 480, 800, 0};
    const PackOutcome outcome = packProjectExplained(text(package), state, PackContext{});
    if (!c.packs) {
      EXPECT_EQ(outcome.end, PackEnd::NotAFile);
      EXPECT_EQ(outcome.path, text(project / "description.xml"));
      EXPECT_EQ(treeOf(dir.path()), before);
      continue;
    }

    ASSERT_TRUE(fs::exists(package));
    // Every entry, and every entry of every component archive in it.
    std::vector<std::string> leaks;
    std::set<std::string> names;
    for (const auto& [name, entry] : zipFileEntries(package)) {
      names.insert(name);
      if (entry.data.find(secret) != std::string::npos) leaks.push_back(name);
      if (entry.data.rfind("PK\x03\x04", 0) == 0)
        for (const auto& [inner, innerEntry] : zipEntries(entry.data))
          if (innerEntry.data.find(secret) != std::string::npos) leaks.push_back(name + ">" + inner);
    }
    EXPECT_EQ(leaks, std::vector<std::string>{});
    for (const std::string& name : names)
      EXPECT_TRUE(name.find("leak") == std::string::npos && name.rfind("fonts", 0) != 0 && name != "com.linked")
          << name;
    EXPECT_TRUE(names.count("wallpaper/default_wallpaper.jpg") && names.count("com.android.contacts"));

    // Nothing changed but the new package.
    Tree after = treeOf(dir.path());
    after.erase("out/Red.mtz");
    EXPECT_EQ(after, before);
    EXPECT_EQ(readBytes(outside / "secret.txt"), secret);
  }
}

}  // namespace
}  // namespace quillora
