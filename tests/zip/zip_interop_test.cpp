// Archives meet other ZIP tools on this machine in both directions.
#include <unistd.h>

#include <filesystem>
#include <random>
#include <regex>

#include "package/extract_tool.h"
#include "project/encoding.h"
#include "support/path_text.h"
#include "zip/zip_reader.h"
#include "zip/zip_test_support.h"
#include "zip/zip_writer.h"

namespace quillora::test {
namespace {

namespace fs = std::filesystem;

// Whole rows are added until the size reaches `n`, so the result is at least `n` bytes and may run
// past it. The header is 64 bytes and each of the first ten rows 50: xmlBytes(500) stops after
// nine rows, at 514. No closing tag follows, as nothing here parses the text as XML.
std::string xmlBytes(std::size_t n) {
  std::string s = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<MIUI_Theme_Values>\r\n";
  for (int i = 0; s.size() < n; ++i) s += "    <color name=\"text_color_" + std::to_string(i) + "\">#ff336699</color>\r\n";
  return s;
}

// A small theme-like tree with every kind of entry the writer meets.
void makeTree(const fs::path& root) {
  writeBytes(root / "description.xml", xmlBytes(2000));
  // Incompressible bytes followed by highly repetitive text, so a single entry holds both kinds of
  // data.
  writeBytes(root / "com.android.contacts", randomBytes(3000, 1) + xmlBytes(100000));
  writeBytes(root / "wallpaper" / "default_wallpaper.jpg", randomBytes(150000, 2));
  writeBytes(root / "boots" / "bootanimation.zip", randomBytes(20000, 3));
  writeBytes(root / "preview" / "nested" / "deeper" / "preview_0.png", randomBytes(7000, 4));
  // An entry without data, whose sizes are all zero.
  writeBytes(root / "empty.txt", "");
  // The ZipinfoShowsTheFixedFields test expects exactly one hidden file, and this is it; a second
  // dot file here would break its counts.
  writeBytes(root / ".hidden", "hidden");
  writeBytes(root / "locked.xml", xmlBytes(500));
  // The permission is taken away after the write, since an ordinary user could not write the file
  // afterwards. This is the one read-only file that the zipinfo counts allow for.
  fs::permissions(root / "locked.xml", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // An empty folder survives the trip through an archive only if it has an entry of its own, which
  // is what Peer::folderEntries turns on.
  fs::create_directories(root / "ringtones");
}

// `command -v` searches PATH for a bare name and also accepts a full path such as /usr/bin/jar, so
// both forms work in Peer::program. The name goes into the shell command unquoted and must be a
// plain word.
bool havePeer(const std::string& program) {
  return runCommand("command -v " + program + " >/dev/null").exitCode == 0;
}

// Each test gets a fresh tree and an archive of it made by our writer. `scratch` must stay
// declared first, because the two paths after it are initialised from it. The work is in SetUp
// since ASSERT macros need a function returning void, and a fatal failure there keeps the test
// body from running.
class ZipInteropTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  fs::path source = scratch.path() / "theme";
  std::string archive = scratch / "theme.zip";
  void SetUp() override {
    makeTree(source);
    ASSERT_EQ(compressPath(source.string(), archive), 1);
  }
  // The archive is read again on every call, so the count is right even after a test has
  // compressed the source a second time.
  std::size_t entryCount() { return parseArchive(readBytes(archive)).centrals.size(); }
};

TEST_F(ZipInteropTest, InfoZipTestsAndExtractsOurArchive) {
  if (!haveProgram("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
  CommandResult tested = runCommand("/usr/bin/unzip -t " + shellQuoted(archive));
  // unzip uses a non-zero exit code for mere warnings too, so zero here means it had nothing to
  // remark on.
  EXPECT_EQ(tested.exitCode, 0) << tested.output;
  EXPECT_NE(tested.output.find("No errors detected"), std::string::npos) << tested.output;
  fs::path out = scratch.path() / "out";
  CommandResult extracted = runCommand("/usr/bin/unzip -qq " + shellQuoted(archive) + " -d " + shellQuoted(out.string()));
  EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
  EXPECT_EQ(treeOf(out), treeOf(source));
}

TEST_F(ZipInteropTest, ZipinfoShowsTheFixedFields) {
  if (!haveProgram("/usr/bin/zipinfo")) GTEST_SKIP() << "zipinfo is not installed";
  CommandResult info = runCommand("/usr/bin/zipinfo -v " + shellQuoted(archive));
  ASSERT_EQ(info.exitCode, 0) << info.output;
  // Counts the matches of a pattern in the report. The iterators refer to both `info.output` and
  // `re`, which outlive them here. The patterns use " +" because zipinfo pads its columns.
  auto count = [&](const std::string& pattern) {
    std::regex re(pattern);
    return static_cast<std::size_t>(std::distance(std::sregex_iterator(info.output.begin(), info.output.end(), re),
                                                  std::sregex_iterator()));
  };
  std::size_t entries = entryCount();
  ParsedArchive parsed = parseArchive(readBytes(archive));
  std::size_t folders = 0, deflated = 0;
  for (const CentralRecord& c : parsed.centrals) {
    // The comparison adds 0 or 1. A folder entry is known by the slash that ends its name.
    folders += c.name.back() == '/';
    deflated += c.method == 8;
  }
  // Host system 11, made by version 2.3, needing 2.0: the same three values that the Python test
  // reads as (11, 23, 20).
  EXPECT_EQ(count("operating system of origin: +NTFS"), entries);
  EXPECT_EQ(count("version of encoding software: +2\\.3"), entries);
  EXPECT_EQ(count("minimum software version required to extract: +2\\.0"), entries);
  EXPECT_EQ(count("extended local header: +no"), entries);
  // A stored entry has no deflate sub-type, so this is measured against the deflated entries
  // rather than all of them.
  EXPECT_EQ(count("compression sub-type \\(deflation\\): +maximum"), deflated);
  EXPECT_EQ(count("file security status: +not encrypted"), entries);
  // zipinfo shows the upper three bytes of the external attributes, the Unix mode being the first
  // two: 0x41C0 is a folder with mode 0700, 0x8180 a file with 0600 and 0x8100 a file with 0400.
  EXPECT_EQ(count("non-MSDOS external file attributes: +41C000 hex"), folders);
  EXPECT_EQ(count("MS-DOS file attributes \\(10 hex\\): +dir"), folders);
  // Of the tree's eight files, seven carry this mode, all but locked.xml. Six have the plain
  // archive attribute in the next line, as .hidden and locked.xml each add a bit of their own.
  EXPECT_EQ(count("non-MSDOS external file attributes: +818000 hex"), entries - folders - 1);
  EXPECT_EQ(count("MS-DOS file attributes \\(20 hex\\): +arc"), entries - folders - 2);
  EXPECT_EQ(count("MS-DOS file attributes \\(22 hex\\): +hid arc"), 1u);
  EXPECT_EQ(count("non-MSDOS external file attributes: +810000 hex"), 1u);
  EXPECT_EQ(count("MS-DOS file attributes \\(21 hex\\): +rdo arc"), 1u);
  // Five bytes are one of flags and four of a single timestamp.
  EXPECT_EQ(count("A subfield with ID 0x5455 \\(universal time\\) and 5 data bytes"), entries);
  EXPECT_EQ(count("local extra field has UTC/GMT modification/access/creation times"), entries);
  EXPECT_EQ(count("There is no zipfile comment"), 1u);
}

TEST_F(ZipInteropTest, PythonZipfileFindsNoBadEntry) {
  if (!havePeer("python3")) GTEST_SKIP() << "python3 is not installed";
  // A name in the system code page too: readers take it as plain bytes.
  writeBytes(source / utf8(u8"字体") / utf8(u8"主题.txt"), xmlBytes(4000));
  ASSERT_EQ(compressPath(source.string(), archive), 1);
  std::string script = scratch / "check.py";
  // testzip reads every entry, checks its CRC-32 and returns the first bad name or None. The
  // `made` set collapses to one triple only when all entries agree, so a single odd entry changes
  // the printed text.
  writeBytes(script,
             "import sys, zipfile\n"
             "z = zipfile.ZipFile(sys.argv[1])\n"
             "bad = z.testzip()\n"
             "print('bad', bad)\n"
             "print('entries', len(z.infolist()))\n"
             "print('utf8', sum(1 for i in z.infolist() if i.flag_bits & 0x800))\n"
             "print('made', set((i.create_system, i.create_version, i.extract_version) for i in z.infolist()))\n"
             "sys.exit(0 if bad is None else 1)\n");
  CommandResult result = runCommand("python3 " + shellQuoted(script) + " " + shellQuoted(archive));
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("bad None"), std::string::npos) << result.output;
  // The newline closes the number, so that an expected 16 does not match 160.
  EXPECT_NE(result.output.find("entries " + std::to_string(entryCount()) + "\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("utf8 0\n"), std::string::npos) << "no name is flagged UTF-8";
  EXPECT_NE(result.output.find("made {(11, 23, 20)}"), std::string::npos) << result.output;
}

TEST_F(ZipInteropTest, BsdtarListsAndExtractsOurArchive) {
  if (!havePeer("bsdtar")) GTEST_SKIP() << "bsdtar is not installed";
  CommandResult listed = runCommand("bsdtar -tf " + shellQuoted(archive));
  ASSERT_EQ(listed.exitCode, 0) << listed.output;
  std::string expected;
  for (const std::string& name : entryNames(parseArchive(readBytes(archive)))) expected += name + "\n";
  // Comparing the whole text checks the order of the entries as well as their names.
  EXPECT_EQ(listed.output, expected);
  fs::path out = scratch.path() / "out";
  // Unlike unzip's -d, bsdtar's -C needs the folder to exist already.
  fs::create_directories(out);
  CommandResult extracted = runCommand("bsdtar -xf " + shellQuoted(archive) + " -C " + shellQuoted(out.string()));
  EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
  EXPECT_EQ(treeOf(out), treeOf(source));
}

// Archives made by other tools. Those the built-in extraction refuses return 0,
// and the extractor tool then gives the whole tree.
struct Peer {
  // Becomes the test's name suffix, so it must be unique and hold just letters, digits and
  // underscores.
  std::string name;
  std::string program;
  std::string command;  // run in the source folder; $OUT is the archive
  // What extractArchive must return; 0 also sends the test on to the extractor tool.
  int result;
  // Uses three files at the root instead of makeTree. JarRootFiles names those files in its
  // command, so the two lists must change together.
  bool rootFilesOnly = false;
  bool folderEntries = true;  // without them an empty folder cannot be in the archive
};

// GoogleTest finds this by argument-dependent lookup and shows the peer's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const Peer& peer, std::ostream* os) { *os << peer.name; }

class PeerArchiveTest : public ::testing::TestWithParam<Peer> {};

TEST_P(PeerArchiveTest, ExtractsToTheSameTree) {
  const Peer& peer = GetParam();
  if (!havePeer(peer.program)) GTEST_SKIP() << peer.program << " is not installed";
  ScratchFolder scratch;
  fs::path source = scratch.path() / "theme";
  if (peer.rootFilesOnly) {
    writeBytes(source / "description.xml", xmlBytes(3000));
    writeBytes(source / "wallpaper.jpg", randomBytes(40000, 5));
    writeBytes(source / "empty.txt", "");
  } else {
    makeTree(source);
  }
  std::string archive = scratch / "peer.zip";
  // The dollar sign is escaped because a bare one is an end anchor in a regex. $OUT is replaced
  // before the shell sees the command, so it is no shell variable.
  std::string command = std::regex_replace(peer.command, std::regex("\\$OUT"), shellQuoted(archive));
  CommandResult made = runCommand("cd " + shellQuoted(source.string()) + " && " + command);
  ASSERT_EQ(made.exitCode, 0) << made.output;

  fs::path target = scratch.path() / "target";
  EXPECT_EQ(extractArchive(archive, target.string()), peer.result);
  if (peer.result == 0) {
    // The return value has been checked by now, so a skip here gives up the comparison of trees
    // alone.
    if (!haveProgram("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
    const fs::path program = makeProgramFolder(scratch.path() / "program");
    extractWithTool(FsPath(archive), test::fsPath(target), program.string());
  }
  std::map<std::string, std::string> tree = treeOf(target);
  // `jar cf` adds a META-INF folder with a manifest, which the source does not have. Searching
  // backwards from position 0 makes rfind a plain prefix test.
  for (auto it = tree.begin(); it != tree.end();) it = it->first.rfind("META-INF", 0) == 0 ? tree.erase(it) : ++it;
  std::map<std::string, std::string> expected = treeOf(source);
  // The other folders all hold files and are made on the way to them; ringtones is the one that
  // leaves no trace.
  if (!peer.folderEntries) expected.erase("ringtones/");
  EXPECT_EQ(tree, expected);
}

// The values after the command are positional: result, rootFilesOnly, folderEntries.
// InfoZipWithoutFolders therefore has to spell out the first false to reach the second.
INSTANTIATE_TEST_SUITE_P(
    Peers, PeerArchiveTest,
    ::testing::Values(Peer{"InfoZipWithFolders", "zip", "zip -q -r -8 $OUT .", 1},
                      Peer{"InfoZipStored", "zip", "zip -q -r -0 $OUT .", 1},
                      // Without folder entries the folders are made for the files below them.
                      Peer{"InfoZipWithoutFolders", "zip", "zip -q -r -D $OUT .", 1, false, false},
                      Peer{"PythonZipfile", "python3",
                           "python3 -c \"import os, sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                           "for root, dirs, files in os.walk('.'):\n"
                           "    for d in dirs: z.write(os.path.join(root, d))\n"
                           "    for f in files: z.write(os.path.join(root, f))\n"
                           "z.close()\" $OUT",
                           1},
                      Peer{"Bsdtar", "bsdtar", "bsdtar --format zip -cf $OUT .", 1},
                      // The JDK tool marks folders by their "/" only, so they are taken for files.
                      Peer{"JarTree", "/usr/bin/jar", "/usr/bin/jar cf $OUT .", 0},
                      // Its data descriptors (flag bit 3) are read where no folder is needed.
                      Peer{"JarRootFiles", "/usr/bin/jar", "/usr/bin/jar cfM $OUT description.xml wallpaper.jpg empty.txt",
                           1, true}),
    [](const ::testing::TestParamInfo<Peer>& info) { return info.param.name; });

// Chinese names from tools that mark UTF-8 their own way. Info-ZIP's zip on
// Linux stores the locale's UTF-8 and marks nothing; the Unicode Path field
// (0x7075) carries a UTF-8 name beside a header name in another encoding,
// and counts only while its CRC-32 is that of the header's name.
TEST(ZipForeignNames, InfoZipNamesAndTheUnicodePathFieldGiveUtf8Names) {
  if (!havePeer("zip") || !havePeer("python3")) GTEST_SKIP() << "zip or python3 is not installed";
  ScratchFolder scratch;
  const fs::path source = scratch.path() / "theme";
  // Keys ending in a slash stand for folders and have empty values, the same form treeOf returns.
  const Tree tree = {{utf8(u8"中文组件/"), ""},
                     {utf8(u8"中文组件/主题.xml"), "<MIUI_Theme_Values/>"},
                     {utf8(u8"壁纸/"), ""},
                     {utf8(u8"壁纸/默认.jpg"), "jpeg"}};
  writeTree(source, tree);
  const std::string zipped = scratch / "zipped.zip";
  CommandResult made =
      runCommand("cd " + shellQuoted(source.string()) + " && LC_ALL=C.UTF-8 zip -q -r " + shellQuoted(zipped) + " .");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  EXPECT_EQ(extractArchive(zipped, scratch / "from-zip"), 1);
  EXPECT_EQ(treeOf(scratch.path() / "from-zip"), tree);

  // The header names are UTF-8 bytes under a Windows host and no flag, so
  // without the field they read as code-page bytes.
  const std::string script =
      "import sys, zipfile, zlib\n"
      "name = '\\u4e2d\\u6587\\u7ec4\\u4ef6/\\u4e3b\\u9898.xml'.encode('utf-8')\n"
      "for path, crc in ((sys.argv[1], zlib.crc32(name)), (sys.argv[2], zlib.crc32(name) ^ 1)):\n"
      "    info = zipfile.ZipInfo('x' * len(name))\n"
      "    info.create_system = 0\n"
      "    field = bytes([1]) + crc.to_bytes(4, 'little') + name\n"
      "    info.extra = (0x7075).to_bytes(2, 'little') + len(field).to_bytes(2, 'little') + field\n"
      "    with zipfile.ZipFile(path, 'w') as z:\n"
      "        z.writestr(info, b'<MIUI_Theme_Values/>')\n"
      "    data = open(path, 'rb').read().replace(b'x' * len(name), name)\n"
      "    open(path, 'wb').write(data)\n"_text;
  // The script first writes the entry under a run of x's as long as the UTF-8 name, 23 bytes,
  // because zipfile would set the UTF-8 flag for a non-ASCII name. It then swaps the bytes in both
  // the local and the central header; the equal length keeps every size and offset valid.
  writeBytes(scratch.path() / "make.py", script);
  const std::string marked = scratch / "marked.zip", wrongCrc = scratch / "wrong-crc.zip";
  // The order of the arguments matters: the first archive gets the true CRC-32 in its field, the
  // second one with its lowest bit flipped.
  made = runCommand("python3 " + shellQuoted(scratch / "make.py") + " " + shellQuoted(marked) + " " +
                    shellQuoted(wrongCrc));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  EXPECT_EQ(extractArchive(marked, scratch / "marked"), 1);
  EXPECT_EQ(treeOf(scratch.path() / "marked"),
            (Tree{{utf8(u8"中文组件/"), ""}, {utf8(u8"中文组件/主题.xml"), "<MIUI_Theme_Values/>"}}));
  // A field that does not match is no error: the extraction still succeeds, and the file just does
  // not appear under the UTF-8 name.
  EXPECT_EQ(extractArchive(wrongCrc, scratch / "wrong-crc"), 1);
  EXPECT_EQ(treeOf(scratch.path() / "wrong-crc").count(utf8(u8"中文组件/主题.xml")), 0u) << "a stale field is ignored";
}

}  // namespace
}  // namespace quillora::test
