/*
 * Checks extraction from end to end: archives are built as bytes, written to a scratch file and
 * extracted into a target folder, then the result and the tree on disk are compared with what is
 * expected. The fixture offers two ways in, one giving the plain result code and one giving the
 * detailed outcome with the entry it names. Neither empties the target, so tests remove it between
 * extractions where earlier files would mislead. Bad archives mostly come from a sound entry with
 * a single field changed, which ties a refusal to that field.
 */
#include "zip/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <tuple>

#include "project/encoding.h"
#include "support/path_text.h"
#include "support/small_mount.h"
#include "zip/zip_test_support.h"
#include "zip/zip_writer.h"

namespace quillora::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t fileAttributes = 0x81800020;

class ZipReaderTest : public ::testing::Test {
 protected:
  // The target sits inside a box, so that anything written beside it shows.
  ScratchFolder scratch;
  // These are paths and nothing more: neither folder exists until a test or the reader makes it.
  // The members are initialized in the order they are declared and build on one another, so
  // scratch must stay first and box before target.
  fs::path box = scratch.path() / "box";
  fs::path target = box / "target";
  // Lies beside the box and not in it, so the archive does not count as something written outside
  // the target.
  std::string archive = scratch / "in.zip";

  // As the tests use it, 1 is success, 0 a failed extraction and -1 a bad argument. A 1 does not
  // prove that the whole archive came out, so tests compare the tree as well.
  int extract(const std::string& bytes) {
    writeBytes(archive, bytes);
    return extractArchive(archive, target.string());
  }
  // For tests that must tell failures apart: the result code is 0 for several of them, while the
  // outcome says which one it was and at which entry.
  ExtractOutcome explain(const std::string& bytes) {
    writeBytes(archive, bytes);
    return extractArchiveWith(FsPath(archive), test::fsPath(target), {});
  }
  // Folders are keys that end in "/" with empty content, files map to their bytes. A missing
  // target gives an empty map, so a check that nothing was written holds whether or not the folder
  // was made.
  std::map<std::string, std::string> extracted() {
    return fs::exists(target) ? treeOf(target) : std::map<std::string, std::string>{};
  }
  // Nothing but the target inside the box.
  void expectNothingOutside() {
    // The whole listing is compared with the single name, so this also fails when the target
    // itself is missing.
    std::vector<std::string> inBox;
    for (const fs::directory_entry& e : fs::directory_iterator(box)) inBox.push_back(e.path().filename().string());
    EXPECT_EQ(inBox, std::vector<std::string>{"target"});
  }
};

TEST_F(ZipReaderTest, AWrittenTreeExtractsToTheSameTreeAndTimes) {
  fs::path source = scratch.path() / "source";
  // The last name is 200 + 1 + 100 = 301 bytes long, while each of its two parts stays below the
  // 255 bytes Linux file systems commonly allow for one name.
  const std::map<std::string, std::string> files = {
      {"description.xml", "<theme/>"},
      {"big.bin", noise(300000, 7)},
      {"empty.txt", ""},
      {"stored.zip", noise(40000, 8)},
      {"wallpaper/default_wallpaper.jpg", noise(20000, 9)},
      {"a/b/c/deep.txt", "deep"},
      {utf8(u8"主题/字体.txt"), "cjk"},
      {std::string(200, 'f') + "/" + std::string(100, 'n'), "a name longer than 259 bytes"},
  };
  for (const auto& [name, bytes] : files) writeBytes(source / name, bytes);
  fs::create_directories(source / "empty-folder");
  // Read-only in the source, yet expected to be writable once extracted: the permission must not
  // travel with the file.
  fs::permissions(source / "description.xml", fs::perms::owner_read);
  // Two different values, so that swapped times would show. They are set after the files are
  // written, because writing moves the modification time.
  const std::int64_t modified = 1300000000, accessed = 1310000000;
  for (const auto& [name, bytes] : files) {
    // The system call takes the access time first and the modification time second.
    struct timespec times[2] = {{accessed, 0}, {modified, 0}};
    ::utimensat(AT_FDCWD, (source / name).c_str(), times, 0);
  }
  ASSERT_EQ(compressPath(source.string(), archive), 1);

  ASSERT_EQ(extractArchive(archive, target.string()), 1);
  // Times first: reading the files may move their access times.
  for (const auto& [name, bytes] : files) {
    struct stat info {};
    ASSERT_EQ(::stat((target / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mtim.tv_sec, modified) << name;
    EXPECT_EQ(info.st_atim.tv_sec, accessed) << name;
    EXPECT_TRUE(info.st_mode & S_IWUSR) << name << " is an ordinary, writable file";
  }
  EXPECT_EQ(extracted(), treeOf(source));
}

TEST_F(ZipReaderTest, ExistingReadOnlyFilesAreReplacedAndEndWritable) {
  // The old content is the longer one, so bytes left over from writing into the old file without
  // cutting it would show.
  writeBytes(target / "a.txt", "old a, much longer than the new one");
  writeBytes(target / "d" / "b.txt", "old b");
  fs::permissions(target / "a.txt", fs::perms::owner_read);
  // An ordinary user can neither read nor write this file, so opening it for writing would fail;
  // the reader has to put a new file in its place.
  fs::permissions(target / "d" / "b.txt", fs::perms::none);
  ASSERT_EQ(extract(buildArchive({fileEntry("a.txt", "new a"), folderEntry("d/"), fileEntry("d/b.txt", "new b", 0)})), 1);
  EXPECT_EQ(readBytes(target / "a.txt"), "new a");
  EXPECT_EQ(readBytes(target / "d" / "b.txt"), "new b");
  for (const char* name : {"a.txt", "d/b.txt"}) {
    fs::perms p = fs::status(target / name).permissions();
    EXPECT_NE(p & fs::perms::owner_write, fs::perms::none) << name;
    EXPECT_NE(p & fs::perms::owner_read, fs::perms::none) << name;
  }
}

// The process's mask decides the modes, on every thread, for new files,
// for read-only files replaced, and for the folders made with or without
// entries of their own.
TEST_F(ZipReaderTest, ExtractedEntriesTakeTheModesTheUmaskGives) {
  std::vector<EntrySpec> entries = {folderEntry("d/")};
  // Odd numbers go below d/, which has an entry of its own, and even ones below e/f/, which has
  // none and must be made as a missing parent.
  for (int i = 0; i < 40; ++i) entries.push_back(fileEntry((i % 2 ? "d/" : "e/f/") + std::to_string(i), noise(3000, i)));
  writeBytes(archive, buildArchive(entries));
  // With this mask a file asked for with 0666 ends as 0640 and a folder asked for with 0777 as
  // 0750. The mask belongs to the whole process, so it is put back at the end.
  const mode_t saved = ::umask(027);
  for (unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    fs::remove_all(target);
    // Steps of three hit both folders (0 is even, 3 is odd), so read-only files to replace and
    // files that are new occur side by side in each.
    for (int i = 0; i < 40; i += 3) {
      writeBytes(target / ((i % 2 ? "d/" : "e/f/") + std::to_string(i)), "old");
      fs::permissions(target / ((i % 2 ? "d/" : "e/f/") + std::to_string(i)), fs::perms::owner_read);
    }
    ASSERT_EQ(extractArchiveWith(FsPath(archive), test::fsPath(target), test::onThreads(threads)).end, ExtractEnd::Done);
    for (const auto& e : fs::recursive_directory_iterator(target)) {
      struct stat info {};
      ASSERT_EQ(::lstat(e.path().c_str(), &info), 0);
      // 07777 cuts off the file type but keeps the set-id and sticky bits, so a stray one of those
      // fails the comparison too.
      EXPECT_EQ(info.st_mode & 07777, S_ISDIR(info.st_mode) ? 0750u : 0640u) << e.path();
    }
  }
  ::umask(saved);
}

TEST_F(ZipReaderTest, TheBeginningOfTheFileIsChecked) {
  const std::string good = buildArchive({fileEntry("a.txt", "a")});
  // The first case is an end record by itself, 4 + 18 = 22 bytes with no entry. The stub case
  // holds a sound archive behind 64 other bytes: it is refused because an entry must stand at the
  // very beginning.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"an empty folder's archive", std::string("PK\x05\x06", 4) + std::string(18, '\0')},
      {"a self-extractor stub", std::string(64, 'M') + good},
      {"fewer than 32 bytes", good.substr(0, 31)},
      {"a first entry without name", buildArchive({fileEntry("", "x")})},
      {"not an archive", std::string(100, 'x')},
  };
  for (const auto& [what, bytes] : refused) {
    SCOPED_TRACE(what);
    fs::remove_all(target);
    EXPECT_EQ(extract(bytes), 0);
    EXPECT_TRUE(fs::is_directory(target)) << "the target folder is created first";
    EXPECT_TRUE(extracted().empty());
  }
  // A folder entry first has a name, so it passes.
  EXPECT_EQ(extract(buildArchive({folderEntry("d/"), fileEntry("d/x", "x")})), 1);
  EXPECT_EQ(readBytes(target / "d" / "x"), "x");
}

TEST_F(ZipReaderTest, FolderEntriesAreKnownByTheirAttributesAndMissingParentsAreMade) {
  // Most archives of other tools leave folder entries out.
  EXPECT_EQ(extract(buildArchive({fileEntry("first.txt", "1"), fileEntry("a/b/c.txt", "c")})), 1);
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{
                             {"first.txt", "1"}, {"a/", ""}, {"a/b/", ""}, {"a/b/c.txt", "c"}}));

  fs::remove_all(target);
  // The trailing "/" does not help either. The extraction fails at this first entry, so a/b.txt is
  // not reached and cannot bring the folder into being as its parent.
  EXPECT_EQ(extract(buildArchive({folderEntry("a/", 0), fileEntry("a/b.txt", "b")})), 0) << "a/ with attributes 0 is a file";
  EXPECT_FALSE(fs::exists(target / "a"));

  fs::remove_all(target);
  // Either mark makes a folder, and the trailing "/" is not needed.
  ASSERT_EQ(extract(buildArchive({folderEntry("u", 0x41ED0000), folderEntry("u/d", 0x10), fileEntry("u/d/f", "f")})), 1);
  // The upper half of 0x41ED0000 is the Unix mode 040755, a folder, and 0x10 is the MS-DOS folder
  // bit. Neither name ended in "/", so the attributes alone decided.
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{{"u/", ""}, {"u/d/", ""}, {"u/d/f", "f"}}));
}

TEST_F(ZipReaderTest, AMissingParentIsNeverMadeThroughALink) {
  fs::path outside = scratch.path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(target);
  // If the reader followed this link while making the missing folder a/b, the new folder would
  // appear in outside, which must stay empty.
  fs::create_directory_symlink(outside, target / "a");
  const ExtractOutcome outcome = explain(buildArchive({fileEntry("a/b/c.txt", "c")}));
  EXPECT_EQ(outcome.end, ExtractEnd::CannotWrite);
  EXPECT_EQ(outcome.entry, "a/b/c.txt");
  EXPECT_TRUE(fs::is_empty(outside));
}

// The result is 1 although entries are missing: the extraction stops at the third entry, keeps the
// two before it and does not go on to four.txt. Corrupt data, by contrast, gives 0.
TEST_F(ZipReaderTest, ADamagedOrUnreadableEntryEndsTheExtractionWithSuccess) {
  auto withThird = [](EntrySpec third) {
    return buildArchive({fileEntry("one.txt", "1"), fileEntry("two.txt", "2", 0), third, fileEntry("four.txt", "4")});
  };
  EntrySpec unknownMethod = fileEntry("three.txt", "3", 0);
  unknownMethod.method = 12;
  unknownMethod.data = "BZh9";
  EntrySpec otherLocalMethod = fileEntry("three.txt", "3", 0);
  // Only the local header changes; the central directory still says stored, so the two disagree.
  otherLocalMethod.localMethod = 8;
  EntrySpec otherLocalName = fileEntry("three.txt", "3");
  // One byte shorter than the central name, 8 against 9, so the lengths already differ.
  otherLocalName.localName = "three.tx";
  EntrySpec otherLocalCrc = fileEntry("three.txt", "3");
  otherLocalCrc.localCrc = 0x12345678;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"method 12", withThird(unknownMethod)},
      {"local method differs", withThird(otherLocalMethod)},
      {"local name length differs", withThird(otherLocalName)},
      {"local CRC-32 differs", withThird(otherLocalCrc)},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    fs::remove_all(target);
    EXPECT_EQ(extract(bytes), 1);
    EXPECT_EQ(extracted(), (std::map<std::string, std::string>{{"one.txt", "1"}, {"two.txt", "2"}}));
  }
  // A local header that is not one at all.
  std::string bytes = withThird(fileEntry("three.txt", "3", 0));
  // Parsing gives the place of the third local header, and offset 2 in it is the third byte of its
  // signature. The assertion comes first because the index is meaningless if parsing failed.
  ParsedArchive parsed = parseArchive(bytes);
  ASSERT_EQ(parsed.error, "");
  bytes[parsed.locals[2].offset + 2] = 'X';
  fs::remove_all(target);
  EXPECT_EQ(extract(bytes), 1);
  EXPECT_EQ(extracted().size(), 2u);
}

TEST_F(ZipReaderTest, SizesInADataDescriptorAreTakenFromTheCentralDirectory) {
  EntrySpec deflated = fileEntry("d.txt", noise(50000, 3));
  deflated.descriptor = true;
  // Deflated data marks its own end, but stored data does not, so this entry cannot be read
  // without a size from the directory.
  EntrySpec stored = fileEntry("s.txt", "stored", 0);
  stored.descriptor = true;
  ASSERT_EQ(extract(buildArchive({deflated, stored})), 1);
  EXPECT_EQ(readBytes(target / "d.txt"), deflated.content);
  EXPECT_EQ(readBytes(target / "s.txt"), "stored");
}

TEST_F(ZipReaderTest, CorruptDataIsAFailure) {
  using End = ExtractEnd;
  // The entries bring their expected end with them and share the name "x", which is what the
  // outcome must report. Sound neighbours show that earlier files are kept and later ones are not
  // begun.
  for (const auto& [what, entry, end] : corruptEntries()) {
    SCOPED_TRACE(what);
    fs::remove_all(target);
    const ExtractOutcome outcome = explain(buildArchive({fileEntry("before.txt", "b"), entry, fileEntry("after.txt", "a")}));
    EXPECT_EQ(outcome.end, end);
    EXPECT_EQ(outcome.entry, "x");
    EXPECT_EQ(extractResultCode(outcome.end), 0);
    EXPECT_EQ(toolMayTakeOver(outcome.end), end == End::Unsupported) << "only what the reader lacks goes to the tool";
    EXPECT_EQ(readBytes(target / "before.txt"), "b");
    EXPECT_FALSE(fs::exists(target / "after.txt"));
  }
  fs::remove_all(target);
  EXPECT_EQ(explain(dataPastTheEnd()).end, ExtractEnd::Overlap);
}

// Central entries that all point at one local header: each would write the
// same data again, so the archive is refused before anything is written.
TEST_F(ZipReaderTest, EntriesSharingBytesAreRefusedBeforeAnythingIsWritten) {
  // 65535 is the most a 16-bit entry count can hold.
  const ExtractOutcome outcome = explain(sharingOneHeader(65535));
  EXPECT_EQ(outcome.end, ExtractEnd::Overlap);
  EXPECT_FALSE(toolMayTakeOver(outcome.end));
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{}));
  fs::remove_all(target);
  EXPECT_EQ(explain(sharingOneHeader(1)).end, ExtractEnd::Done) << "one entry shares nothing";

  // Data that runs into the next entry's header once the local extra field is counted.
  EntrySpec padded = fileEntry("a.txt", "aaaa", 0);
  std::string bytes = buildArchive({padded, fileEntry("b.txt", "bbbb", 0)});
  // The 4 bytes of a.txt are then looked for 40 bytes further on, which is past the start of
  // b.txt's header.
  bytes[28] = 40;  // the local extra length of the first entry
  fs::remove_all(target);
  EXPECT_EQ(explain(bytes).end, ExtractEnd::Overlap);
}

TEST_F(ZipReaderTest, AFlaggedNameIsUtf8AndAnyOtherIsSystemCodePageBytes) {
  EntrySpec flagged = fileEntry(utf8(u8"中文组件/a.txt"), "u", 0);
  // Bit 11 of the flags, which marks the name as UTF-8.
  flagged.flags = 0x0800;
  EntrySpec plain = fileEntry("中文组件/b.txt"_text, "p", 0);  // a text: code-page bytes
  ASSERT_EQ(extract(buildArchive({flagged, plain})), 1);
  // The folder's name is stored as different bytes in the two entries but decodes to the same
  // text, so both files end up in one folder.
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{
                             {utf8(u8"中文组件/"), ""},
                             {utf8(u8"中文组件/a.txt"), "u"},
                             {utf8(u8"中文组件/b.txt"), "p"}}));
}

TEST_F(ZipReaderTest, AFifoAsArchiveIsNoArchiveAndNeverBlocks) {
  // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
  // here, so a reader that opened it that way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(archive.c_str(), 0600), 0);
  EXPECT_EQ(extractArchiveWith(FsPath(archive), test::fsPath(target), {}).end, ExtractEnd::NotArchive);
  EXPECT_FALSE(planArchive(FsPath(archive)).has_value());
}

// The margin is checked on what the directory declares, so a bomb never starts.
TEST_F(ZipReaderTest, AnArchiveThatWouldLeaveTooLittleRoomWritesNothing) {
  fs::create_directories(box);
  // The box has to exist before the small file system is mounted on it; the target then lies on a
  // disk of 1 MiB and 400 inodes.
  SmallMount disk(box, "size=1m,nr_inodes=400");
  if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
  EntrySpec huge = fileEntry("huge.bin", "small in truth", 0);
  // The directory declares 1 GiB while the data is 14 bytes, so a reader that went by the data
  // would find room enough.
  huge.size = 1u << 30;
  huge.data = "small in truth";
  const ExtractOutcome big = explain(buildArchive({fileEntry("description.xml", "<x/>", 0), huge}));
  EXPECT_EQ(big.end, ExtractEnd::NoRoom);
  EXPECT_FALSE(toolMayTakeOver(big.end));
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{}));

  std::vector<EntrySpec> many;
  // A folder and an empty file for each entry make 1000 inodes against the 400 there are, with no
  // content at all.
  for (int i = 0; i < 500; ++i) many.push_back(fileEntry("d" + std::to_string(i) + "/f", "", 0));
  fs::remove_all(target);
  EXPECT_EQ(explain(buildArchive(many)).end, ExtractEnd::NoRoom) << "inodes run out before bytes";
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{}));

  // A few entries of deep paths: the folders they need count too.
  std::vector<EntrySpec> deep;
  // Each path needs 301 folders and one file, so three entries take 3 * 302 = 906 inodes. Counting
  // entries alone would give 3.
  for (int i = 0; i < 3; ++i) {
    std::string path = std::to_string(i);
    for (int level = 0; level < 300; ++level) path += "/d";
    deep.push_back(fileEntry(path + "/f", "", 0));
  }
  fs::remove_all(target);
  EXPECT_EQ(explain(buildArchive(deep)).end, ExtractEnd::NoRoom);
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{}));

  fs::remove_all(target);
  // The counterpart: an archive that fits must still be extracted, so the margin may not refuse
  // everything on a small disk.
  EXPECT_EQ(explain(buildArchive({fileEntry("fits.txt", std::string(20000, 'f'))})).end, ExtractEnd::Done);
}

TEST_F(ZipReaderTest, UnsafeNamesAreNeverWrittenAndFailTheExtraction) {
  // The process id keeps the name apart from files of other runs, since this path would lie in the
  // root folder and not in the scratch folder.
  const std::string absolute = "/quillora-abs-" + std::to_string(::getpid()) + ".txt";
  // Both separators and drive letters are covered. "a/.." is refused although it would only lead
  // back to the target. The lengths 15 and 11 keep the NUL and what follows it in the names.
  const std::vector<std::string> names = {
      "../x.txt",       "..\\x.txt",  absolute,          "\\abs.txt",   "C:x.txt", "c:\\x.txt",
      "a\\..\\..\\x.txt", "a/../../x.txt", "a/b/../../../x.txt", "a/..", std::string("ok.txt\0/../../x", 15),
      std::string("ok.txt\0evil", 11),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fs::remove_all(target);
    // The folders a/ and a/b/ come first, so that names climbing through them would really resolve
    // on disk and a missing folder is not what stops them.
    EXPECT_EQ(extract(buildArchive({fileEntry("first.txt", "1"), folderEntry("a/"), folderEntry("a/b/"), fileEntry(name, "evil")})), 0);
    EXPECT_EQ(readBytes(target / "first.txt"), "1") << "entries before stay extracted";
    expectNothingOutside();
    // One level above the box, where the listing of the box cannot see.
    EXPECT_FALSE(fs::exists(scratch.path() / "x.txt"));
    EXPECT_FALSE(fs::exists(absolute));
    // The same name as a folder entry is refused too.
    fs::remove_all(target);
    EXPECT_EQ(extract(buildArchive({fileEntry("first.txt", "1"), folderEntry(name)})), 0);
    expectNothingOutside();
  }
}

TEST_F(ZipReaderTest, ALinkEntryBecomesAPlainFileAndNothingIsWrittenThroughIt) {
  EntrySpec link = fileEntry("link", "../../outside", 0);
  link.attributes = 0xA1FF0000;  // a Unix symbolic link
  fs::create_directories(scratch.path() / "outside");
  // The first entry is written as a plain file holding the link's text. The second then needs a
  // folder where that file stands, so it fails. Followed as a link, "../../outside" would lead
  // from the target to the empty folder made above.
  EXPECT_EQ(extract(buildArchive({link, fileEntry("link/evil.txt", "evil")})), 0);
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{{"link", "../../outside"}}));
  EXPECT_TRUE(fs::is_empty(scratch.path() / "outside"));
  expectNothingOutside();
}

TEST_F(ZipReaderTest, ALinkAlreadyInTheTargetIsNotFollowed) {
  fs::path outside = scratch.path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(target);
  fs::create_directory_symlink(outside, target / "escape");
  // Tried with a folder entry for the link's name and, in the next call, without one, where the
  // reader comes upon the link as the parent of a file.
  EXPECT_EQ(extract(buildArchive({folderEntry("escape/"), fileEntry("escape/x.txt", "x")})), 0);
  EXPECT_EQ(extract(buildArchive({fileEntry("escape/x.txt", "x")})), 0);
  EXPECT_TRUE(fs::is_empty(outside));
  // A file entry of the link's own name replaces the link, not what it points at.
  EXPECT_EQ(extract(buildArchive({fileEntry("escape", "plain")})), 1);
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{{"escape", "plain"}}));
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(ZipReaderTest, TheEndRecordAndDirectoryAreChecked) {
  const std::vector<EntrySpec> two = {fileEntry("a.txt", "a"), fileEntry("b.txt", "b")};
  const std::string good = buildArchive(two);
  // The true offset and size of the directory are the base from which the cases below shift them.
  const std::uint32_t directoryOffset = parseArchive(good).directoryOffset;
  const std::uint32_t directorySize = parseArchive(good).directorySize;
  // Builds the same two entries with an end record changed in one respect, so a refusal can be put
  // down to that change.
  auto with = [&](auto change) {
    EndSpec end;
    change(end);
    return buildArchive(two, end);
  };
  // A central header has 46 fixed bytes, so cutting 30 bytes into the directory splits the first
  // one. The 22 bytes removed in the last case are an end record without a comment.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"another disk", with([](EndSpec& e) { e.disk = 1; })},
      {"directory on another disk", with([](EndSpec& e) { e.directoryDisk = 1; })},
      {"counts differ", with([](EndSpec& e) { e.entriesHere = 1; })},
      {"directory past the record", with([&](EndSpec& e) { e.directorySize = directorySize + 1; })},
      {"directory past the file", with([&](EndSpec& e) { e.directoryOffset = directoryOffset + 100000; })},
      {"cut inside the directory", good.substr(0, directoryOffset + 30)},
      {"no end record", good.substr(0, good.size() - 22)},
  };
  for (const auto& [what, bytes] : refused) {
    SCOPED_TRACE(what);
    fs::remove_all(target);
    EXPECT_EQ(extract(bytes), 0);
    EXPECT_TRUE(extracted().empty());
  }
  // More entries announced than the directory holds: the ones there are extracted.
  fs::remove_all(target);
  // Both counts are raised together, because counts that differ are refused in the cases above.
  EXPECT_EQ(extract(with([](EndSpec& e) { e.entriesHere = e.entriesTotal = 5; })), 1);
  EXPECT_EQ(extracted().size(), 2u);
  // A directory shorter than its headers: extraction ends where it does.
  fs::remove_all(target);
  // The missing 10 bytes come off the end of b.txt's header, so a.txt is still whole and is
  // extracted.
  EXPECT_EQ(extract(with([&](EndSpec& e) { e.directorySize = directorySize - 10; })), 1);
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{{"a.txt", "a"}}));
  // The record is found behind a comment.
  fs::remove_all(target);
  EXPECT_EQ(extract(with([](EndSpec& e) { e.comment = std::string(60000, 'c'); })), 1);
  EXPECT_EQ(extracted().size(), 2u);
}

TEST_F(ZipReaderTest, TimesComeFromTheTimestampFieldOrTheMsDosDate) {
  const char* saved = std::getenv("TZ");
  // Copied, because setting the variable may invalidate the pointer that getenv gave.
  std::string savedZone = saved ? saved : "";
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  EntrySpec both = fileEntry("both", "b");
  // Flags 7 announce three times. The first is expected as the modification time and the second as
  // the access time.
  both.localExtra = timestampField(7, {1300000000, 1310000000, 1320000000});
  EntrySpec modifiedOnly = fileEntry("modified", "m");
  // Another field goes first: a two-byte id, a two-byte length of 2 and the data "zz". The reader
  // must step over it by its length to find the timestamps. Flag 1 then announces the modification
  // time alone.
  modifiedOnly.localExtra = std::string("\x01\x00\x02\x00zz", 6) + timestampField(1, {1300000000});
  EntrySpec none = fileEntry("none", "n");
  // Kept and asserted after the zone is put back, so a failure does not leave the changed zone to
  // later tests.
  int result = extract(buildArchive({both, modifiedOnly, none}));
  ::setenv("TZ", savedZone.c_str(), 1);
  // An unset variable is not the same as an empty one, so it is removed again if it was not there
  // before.
  if (!saved) ::unsetenv("TZ");
  ::tzset();
  ASSERT_EQ(result, 1);
  // 0x3A8F5000 is 2009-04-15 10:00:00, here read eight hours east of UTC.
  const std::int64_t dos = 1239789600 - 8 * 3600;
  auto times = [&](const char* name) {
    struct stat info {};
    ::stat((target / name).c_str(), &info);
    return std::pair<std::int64_t, std::int64_t>(info.st_mtim.tv_sec, info.st_atim.tv_sec);
  };
  EXPECT_EQ(times("both"), std::make_pair(std::int64_t{1300000000}, std::int64_t{1310000000}));
  // The field gives no access time, so that one falls back to the MS-DOS date.
  EXPECT_EQ(times("modified"), std::make_pair(std::int64_t{1300000000}, dos));
  EXPECT_EQ(times("none"), std::make_pair(dos, dos));
}

TEST_F(ZipReaderTest, NamesAreSystemCodePageTextsWithEitherSeparator) {
  // 乗 is 81 5C in GB18030: its second byte is no separator.
  ASSERT_EQ(extract(buildArchive({fileEntry("\x81\x5C.txt", "a"), folderEntry("sub\\", 0x10), fileEntry("sub\\in.txt", "b"),
                                  folderEntry("\xD7\xD6\xCC\xE5/"), fileEntry("\xD7\xD6\xCC\xE5/\xD6\xF7\xCC\xE2.txt", "c")})),
            1);
  // The names arrive on disk as UTF-8. Splitting the raw bytes at 5C would have cut the first name
  // in two, while the real backslashes after "sub" do separate.
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{{utf8(u8"乗.txt"), "a"},
                                                              {"sub/", ""},
                                                              {"sub/in.txt", "b"},
                                                              {utf8(u8"字体/"), ""},
                                                              {utf8(u8"字体/主题.txt"), "c"}}));
}

TEST_F(ZipReaderTest, ADriveLetterCountsOnlyAtTheStartOfTheName) {
  // Found by fuzzing: "./C:x" is a plain name inside the target here, while the
  // same folder archived again as "C:x/" is refused as a drive.
  ASSERT_EQ(extract(buildArchive({folderEntry("./C:x/"), fileEntry("./C:x/f", "f")})), 1);
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{{"C:x/", ""}, {"C:x/f", "f"}}));
  expectNothingOutside();
  fs::remove_all(target);
  // The sound entry in front shows that the refusal falls on the drive name itself and leaves what
  // came before in place.
  EXPECT_EQ(extract(buildArchive({fileEntry("first", "1"), folderEntry("C:x/")})), 0);
  EXPECT_EQ(extracted(), (std::map<std::string, std::string>{{"first", "1"}}));
}

TEST_F(ZipReaderTest, TheArchiveItselfIsNeverReplaced) {
  // Extracting into the archive's own folder, with an entry of the archive's name.
  const std::string inside = (target / "theme.mtz").string();
  // The entry named like the archive stands in the middle: a.txt before it is extracted, then the
  // extraction fails and the archive keeps its bytes.
  const std::string bytes = buildArchive({fileEntry("a.txt", "a"), fileEntry("theme.mtz", "not the archive"), fileEntry("z", "z")});
  writeBytes(inside, bytes);
  EXPECT_EQ(extractArchive(inside, target.string()), 0);
  EXPECT_EQ(readBytes(inside), bytes);
  EXPECT_EQ(readBytes(target / "a.txt"), "a");
}

TEST_F(ZipReaderTest, BadArguments) {
  writeBytes(archive, buildArchive({fileEntry("a", "a")}));
  EXPECT_EQ(extractArchive("", target.string()), -1);
  EXPECT_EQ(extractArchive(archive, ""), -1);
  EXPECT_EQ(extractArchive(scratch / "missing.zip", target.string()), -1);
  EXPECT_FALSE(fs::exists(target)) << "nothing is created for a missing archive";
  writeBytes(box / "plain-file", "x");
  // The arguments are usable here, but a plain file blocks the way to the target, so the result is
  // a failure, 0, and not -1.
  EXPECT_EQ(extractArchive(archive, (box / "plain-file" / "below").string()), 0);
}

}  // namespace
}  // namespace quillora::test
