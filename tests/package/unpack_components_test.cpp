// Component archives of every shape give the project they always gave; the
// staging folder is watched, so it is seen which ones were ever written as
// files and taken through a temporary "…tmp.zip".
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "package/unpack.h"
#include "project/encoding.h"
#include "project/file_descriptor.h"
#include "support/path_text.h"
#include "support/small_mount.h"
#include "zip/zip_test_support.h"
#include "zip/zip_writer.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::below;
using test::buildArchive;
using test::EntrySpec;
using test::fileEntry;
using test::merged;
using test::Tree;
using test::treeOf;
using test::writeBytes;
using test::writeTree;

EntrySpec folderEntry(const std::string& name, std::uint32_t attributes = 0x41ED0010) {
  EntrySpec e;
  e.name = name;
  e.attributes = attributes;
  return e;
}

// What was made directly in the staging folder while the package was extracted
// and its components expanded: files and folders by name.
struct StagingEvents {
  std::set<std::string> files, folders;
};

struct WatchedUnpack {
  test::ScratchFolder dir;
  fs::path program = test::makeProgramFolder(dir.path() / "prog");
  fs::path themes = program / "themes";
  fs::path package = dir.path() / "Red.mtz";
  std::vector<Text> statuses;

  // The staging folder is made before the extraction's status is given, so a
  // watch placed then sees every entry made in it.
  int unpack(StagingEvents& events) {
    UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    EXPECT_TRUE(watch.valid());
    bool watching = false;
    UnpackContext context;
    context.programFolder = test::text(program);
    context.askReplace = [](const Text&) { return true; };
    context.setStatus = [&](const Text& status) {
      statuses.push_back(status);
      if (status.rfind("正在解压"_text, 0) != 0) return;
      for (const auto& e : fs::directory_iterator(themes))
        if (e.path().filename().string().rfind(".unpacking", 0) == 0)
          watching = ::inotify_add_watch(watch.get(), e.path().c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
    };
    AppState state;
    const int result = unpackPackage(test::text(package), state, context);
    EXPECT_TRUE(watching) << "the staging folder was found and watched";
    alignas(inotify_event) char buffer[1 << 16];
    ssize_t n;
    while ((n = ::read(watch.get(), buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        EXPECT_FALSE(event->mask & IN_Q_OVERFLOW);
        if (event->len > 0) ((event->mask & IN_ISDIR) ? events.folders : events.files).insert(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return result;
  }
};

const Tree kContacts = {{"theme_values.xml", "<MIUI_Theme_Values/>"},
                        {"res/", ""},
                        {"res/drawable/", ""},
                        {"res/drawable/a.png", "\x89PNG a"}};

// Our writer's archives and other tools' shapes, in packages of both kinds:
// each component ends as the folder it always did, and none ever is a file.
TEST(UnpackComponents, ArchivesOfEveryShapeAreExpandedWithoutAFileOfTheirOwn) {
  const std::string picture = test::randomBytes(30000, 3);
  EntrySpec described = fileEntry("res/drawable/b.png", picture);
  described.descriptor = true;
  EntrySpec utf8Name = fileEntry(test::utf8(u8"res/图.png"), "pic", 0);
  utf8Name.flags = 0x800;
  utf8Name.localExtra = test::timestampField(1, {1300000000});
  // Data descriptors, no folder entries, Unix folder entries, UTF-8 names, stored entries.
  const std::string otherTools = buildArchive(
      {fileEntry("theme_values.xml", "<MIUI_Theme_Values/>"), described, folderEntry("res/"), utf8Name});
  const Tree otherTree = {{"theme_values.xml", "<MIUI_Theme_Values/>"},
                          {"res/", ""},
                          {"res/drawable/", ""},
                          {"res/drawable/b.png", picture},
                          {test::utf8(u8"res/图.png"), "pic"}};
  const std::string noFolders = buildArchive({fileEntry("a/b/c/deep.xml", "<deep/>", 0), fileEntry("top.xml", "<top/>")});
  const Tree noFoldersTree = {{"a/", ""}, {"a/b/", ""}, {"a/b/c/", ""}, {"a/b/c/deep.xml", "<deep/>"},
                              {"top.xml", "<top/>"}};

  for (bool ourPackage : {true, false}) {
    SCOPED_TRACE(ourPackage ? "a package of our writer" : "a package with data descriptors");
    WatchedUnpack u;
    const fs::path contacts = u.dir.path() / "contacts";
    writeTree(contacts, kContacts);
    const fs::path ours = u.dir.path() / "ours.zip";
    ASSERT_EQ(compressPath(test::text(contacts), test::text(ours)), 1);
    const std::vector<std::pair<std::string, std::string>> roots = {
        {"description.xml", "<theme/>"},
        {"com.android.contacts", test::readBytes(ours)},
        {"com.android.mms", otherTools},
        {"icons.zip", noFolders},
        {"notes.txt", "notes"}};
    if (ourPackage) {
      const fs::path root = u.dir.path() / "root";
      for (const auto& [name, bytes] : roots) writeBytes(root / name, bytes);
      ASSERT_EQ(compressPath(test::text(root), test::text(u.package)), 1);
    } else {
      std::vector<EntrySpec> entries;
      for (const auto& [name, bytes] : roots) {
        entries.push_back(fileEntry(name, bytes));
        entries.back().descriptor = true;
      }
      writeBytes(u.package, buildArchive(entries));
    }

    StagingEvents events;
    ASSERT_EQ(u.unpack(events), 1);
    Tree expected = {{"description.xml", "<theme/>"}, {"notes.txt", "notes"}};
    expected = merged(expected, below("com.android.contacts", kContacts));
    expected = merged(expected, below("com.android.mms", otherTree));
    expected = merged(expected, below("icons.zip", noFoldersTree));
    EXPECT_EQ(treeOf(u.themes / "Red"), expected);
    EXPECT_EQ(events.files, (std::set<std::string>{"description.xml", "notes.txt"}));
    EXPECT_EQ(events.folders, (std::set<std::string>{"com.android.contacts", "com.android.mms", "icons.zip"}));
    for (const char* component : {"com.android.contacts", "com.android.mms", "icons.zip"})
      EXPECT_EQ(std::count(u.statuses.begin(), u.statuses.end(), Text("解压缩"_text) + component), 1) << component;
  }
}

// What our reader cannot read goes to the tool through its temporary file as
// before, and so does a component too big to be held in memory.
TEST(UnpackComponents, TheToolAndTheLargestComponentsTakeTheTemporaryFile) {
  WatchedUnpack u;
  std::vector<EntrySpec> entries = {fileEntry("description.xml", "<theme/>")};
  Tree expected = {{"description.xml", "<theme/>"}};
  std::set<std::string> temporaries;

  const bool haveZip = test::haveProgram("/usr/bin/zip");
  if (haveZip) {
    // bzip2, which only the tool reads, and no folder entries (-D); a file
    // that compresses, since zip stores what does not.
    const Tree bzTree = merged(kContacts, {{"res/long.xml", std::string(5000, 'x')}});
    const fs::path source = u.dir.path() / "bz";
    writeTree(source, bzTree);
    const fs::path archive = u.dir.path() / "bz.zip";
    const test::CommandResult made = test::runCommand("cd " + test::shellQuoted(source.string()) +
                                                      " && zip -q -r -D -Z bzip2 " +
                                                      test::shellQuoted(archive.string()) + " .");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    entries.push_back(fileEntry("com.android.bzip2", test::readBytes(archive)));
    expected = merged(expected, below("com.android.bzip2", bzTree));
    temporaries.insert("com.android.bzip2tmp.zip");
  }
  // Past what is held in memory, stored so the package stays quick to make.
  const std::string large = test::randomBytes((16 << 20) + 1000, 5);
  entries.push_back(fileEntry("com.android.large", buildArchive({fileEntry("large.bin", large, 0)}), 0));
  expected = merged(expected, below("com.android.large", {{"large.bin", large}}));
  temporaries.insert("com.android.largetmp.zip");
  entries.push_back(fileEntry("com.android.small", buildArchive({fileEntry("small.xml", "<small/>")})));
  expected = merged(expected, below("com.android.small", {{"small.xml", "<small/>"}}));
  writeBytes(u.package, buildArchive(entries));

  StagingEvents events;
  ASSERT_EQ(u.unpack(events), 1);
  EXPECT_EQ(treeOf(u.themes / "Red"), expected);
  std::set<std::string> seenTemporaries;
  for (const std::string& name : events.files)
    if (name.size() > 7 && name.substr(name.size() - 7) == "tmp.zip") seenTemporaries.insert(name);
  EXPECT_EQ(seenTemporaries, temporaries);
  EXPECT_FALSE(events.files.count("com.android.small"));
  EXPECT_TRUE(events.files.count("com.android.large"));
  if (!haveZip) GTEST_SKIP() << "zip is not installed: the tool's part was left out";
}

// A component expanded from memory that would fill the disk fails the package
// at its turn, as one expanded from its file does, and the project stays.
TEST(UnpackComponents, AComponentThatWouldFillTheDiskFailsThePackage) {
  WatchedUnpack u;
  test::SmallMount disk(u.themes, "size=2m");
  if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
  const Tree old = {{"description.xml", "<title>Old</title>"}};
  writeTree(u.themes / "Red", old);
  const std::string zeros(8 << 20, '\0');  // a few kilobytes once deflated
  writeBytes(u.package, buildArchive({fileEntry("description.xml", "<theme/>"),
                                      fileEntry("com.android.full", buildArchive({fileEntry("zeros.bin", zeros)}))}));
  StagingEvents events;
  EXPECT_EQ(u.unpack(events), 0);
  ASSERT_GE(u.statuses.size(), 2u);
  EXPECT_EQ(u.statuses.back(), "磁盘空间不足，解包失败！"_text);
  EXPECT_EQ(u.statuses[u.statuses.size() - 2], "解压缩com.android.full"_text);
  EXPECT_EQ(events.files, (std::set<std::string>{"description.xml"})) << "expanded from memory";
  EXPECT_EQ(treeOf(u.themes), below("Red", old));
}

}  // namespace
}  // namespace quillora
