/*
 * Packs real folder trees into a scratch folder with compressPath, parses the archive bytes back,
 * and compares order, header fields, data and times with what was put on disk. The expected
 * results are 1 for a written archive, 0 for one that could not be made or was refused, and -1 for
 * arguments that name nothing to work on. The fixture supplies the source and archive paths, and
 * parseArchive gives local and central records that the tests match by index. The failure tests
 * also check what lies at the archive path afterwards, since an earlier archive has to survive.
 */
#include "zip/zip_writer.h"
#include "zip/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>

#include "project/encoding.h"
#include "support/shared_fixture.h"
#include "support/small_mount.h"
#include "zip/zip_test_support.h"

namespace quillora::test {
namespace {

namespace fs = std::filesystem;

// Lines are 39 or 40 bytes long and the text repeats every 97 of them (3870 bytes), so deflate
// shrinks it well. The cut to exactly n bytes may fall inside a line.
std::string textBytes(std::size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += "<color name=\"entry_" + std::to_string(i % 97) + "\">#ff00aa</color>\r\n";
  return s.substr(0, n);
}

// The expected order: a folder's files in listing order, then each sub-folder's
// entry and its own walk. Links and other kinds are not archive entries.
void expectedOrder(const fs::path& folder, const std::string& prefix, std::vector<std::string>& names) {
  // The listing mixes files and folders, so folders wait here until the files of this level are
  // named.
  std::vector<fs::path> folders;
  // The listing order is unspecified, so the expected names are read from the tree itself and
  // cannot be a fixed list.
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    // The status is that of the link itself; a link to a file or folder therefore falls into
    // neither branch.
    fs::file_status s = e.symlink_status();
    if (fs::is_regular_file(s)) names.push_back(prefix + e.path().filename().string());
    else if (fs::is_directory(s)) folders.push_back(e.path());
  }
  for (const fs::path& sub : folders) {
    // The slash marks a folder entry and also makes the name the prefix of what lies below: "x/"
    // leads to "x/y.bin".
    std::string name = prefix + sub.filename().string() + "/";
    names.push_back(name);
    expectedOrder(sub, name, names);
  }
}

std::string archiveBytes(const std::string& path) { return readBytes(path); }

// The order of the members matters, as root and archive are built from scratch. Both are mere
// paths at first: a test has to make the tree itself, and the archive lies beside it, not in it.
class ZipWriterTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  fs::path root = scratch.path() / "theme";
  std::string archive = scratch / "out.zip";
};

TEST_F(ZipWriterTest, EmptyFolderGivesTheBareEndRecord) {
  fs::create_directories(root);
  ASSERT_EQ(compressPath(root.string(), archive), 1);
  // The end record alone is 22 bytes: the signature and 18 zero bytes, so the counts, directory
  // size, offset and comment length are all 0.
  std::string expected = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  EXPECT_EQ(archiveBytes(archive), expected);
}

TEST_F(ZipWriterTest, EveryFieldOfAWrittenTreeMatchesTheFormat) {
  // The map is keyed by the name in the archive, so the content of an entry can be looked up again
  // below. The names cover stored suffixes in both cases, a suffix that is none, a dot file, a
  // read-only file, an empty file and a folder with a dot in its name.
  std::map<std::string, std::string> files = {
      {"a.txt", textBytes(100000)},          // crosses several 16 KiB buffers
      {"b.ZIP", randomBytes(40000, 1)},
      {"c.gz", randomBytes(100, 2)},
      {"com.android.contacts", textBytes(3000)},
      {"readme", "read me\n"},
      {".hidden", "dot file"},
      {"locked.txt", "cannot write me"},
      {"empty.bin", ""},
      {"x/y.bin", randomBytes(17000, 3)},
      {"boots/bootanimation.zip", randomBytes(5000, 4)},
      {"a.b/c", textBytes(500)},
  };
  for (const auto& [name, bytes] : files) writeBytes(root / name, bytes);
  fs::create_directories(root / "sub");
  // Taking the write bits away is what the 0x81000021 attributes further down depend on.
  fs::permissions(root / "locked.txt", fs::perms::owner_read | fs::perms::group_read);

  ASSERT_EQ(compressPath(root.string(), archive), 1);
  ParsedArchive a = parseArchive(archiveBytes(archive));
  ASSERT_EQ(a.error, "");

  // Worked out from the same unchanged tree that was packed; adding a file in between would make
  // the two lists differ.
  std::vector<std::string> order;
  expectedOrder(root, "", order);
  ASSERT_EQ(entryNames(a), order);
  ASSERT_EQ(a.locals.size(), order.size());
  EXPECT_EQ(a.disk, 0);
  EXPECT_EQ(a.directoryDisk, 0);
  EXPECT_EQ(a.entriesHere, order.size());
  EXPECT_EQ(a.entriesTotal, order.size());
  EXPECT_EQ(a.commentLength, 0);

  const std::set<std::string> stored = {"b.ZIP", "c.gz", "boots/bootanimation.zip"};
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Entry i of the directory must describe local record i, which is why one index serves the
    // names, both records and the offsets.
    const LocalRecord& l = a.locals[i];
    const CentralRecord& c = a.centrals[i];
    SCOPED_TRACE(c.name);
    bool folder = c.name.back() == '/';
    std::uint16_t method = folder || stored.count(c.name) ? 0 : 8;
    EXPECT_EQ(l.name, c.name);
    EXPECT_EQ(c.localOffset, l.offset);
    EXPECT_EQ(l.version, 20);
    EXPECT_EQ(c.version, 20);
    EXPECT_EQ(c.madeBy, 0x0B17);
    EXPECT_EQ(l.method, method);
    EXPECT_EQ(c.method, method);
    // Deflated entries carry one flag bit, while stored files and folders carry none.
    EXPECT_EQ(l.flags, method == 8 ? 0x0002 : 0x0000);
    EXPECT_EQ(c.flags, l.flags);
    EXPECT_EQ(c.time, l.time);
    EXPECT_EQ(c.date, l.date);
    EXPECT_EQ(c.crc, l.crc);
    EXPECT_EQ(c.compressedSize, l.compressedSize);
    EXPECT_EQ(c.size, l.size);
    EXPECT_EQ(c.commentLength, 0);
    EXPECT_EQ(c.disk, 0);
    EXPECT_EQ(c.internal, 0);

    // Four bytes of tag and length, one flag byte, then times of four bytes: 4 + 1 + 3 * 4 = 17 in
    // the local header, 4 + 1 + 4 = 9 in the central one. The length bytes 0x0D and 0x05 count
    // what follows them, 13 and 5.
    ASSERT_EQ(l.extra.size(), 17u);
    ASSERT_EQ(c.extra.size(), 9u);
    // The explicit length 5 is needed because the literal holds a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(l.extra.substr(0, 5), std::string("UT\x0D\x00\x07", 5));
    EXPECT_EQ(c.extra.substr(0, 5), std::string("UT\x05\x00\x07", 5));
    EXPECT_EQ(le32(c.extra, 5), le32(l.extra, 5)) << "the central field holds the modification time";

    if (folder) {
      EXPECT_EQ(c.external, 0x41C00010u);
      EXPECT_EQ(l.crc, 0u);
      EXPECT_EQ(l.size, 0u);
      EXPECT_EQ(l.compressedSize, 0u);
      // Folders are not in the map, so the lookup below would throw for them.
      continue;
    }
    const std::string& content = files.at(c.name);
    EXPECT_EQ(l.crc, crcOf(content));
    EXPECT_EQ(l.size, content.size());
    std::optional<std::string> data = method == 8 ? rawInflate(l.data) : std::optional<std::string>(l.data);
    ASSERT_TRUE(data.has_value()) << "the data is one whole raw deflate stream";
    EXPECT_EQ(*data, content);
    // The upper half is a Unix mode: 0x8180 is octal 100600 and 0x8100 is 100400. The group read
    // bit given to locked.txt does not show, so the mode is not copied from disk. The low byte is
    // 0x20, plus 1 for the read-only file and plus 2 for the dot file.
    std::uint32_t external = c.name == "locked.txt" ? 0x81000021u : c.name == ".hidden" ? 0x81800022u : 0x81800020u;
    EXPECT_EQ(c.external, external);
  }
  // Level 8 as zlib makes it, byte for byte.
  for (std::size_t i = 0; i < order.size(); ++i)
    if (a.locals[i].method == 8) {
      EXPECT_EQ(a.locals[i].data, rawDeflate(files.at(a.centrals[i].name), 8)) << order[i];
    }
}

TEST_F(ZipWriterTest, StoredSuffixesAreMatchedOnTheLastDotOfTheFileName) {
  // Each name is paired with its method, 0 for stored and 8 for deflated. Case does not count,
  // "p.tar.gz" goes by ".gz", "p.zipx" is no match for ".zip", "zip" has no dot at all, and the
  // dot in "q.zip/r" belongs to the folder.
  const std::vector<std::pair<std::string, int>> cases = {
      {"p.Z", 0},    {"p.z", 0},   {"p.zip", 0}, {"p.ZOO", 0},  {"p.arc", 0},     {"p.LzH", 0},
      {"p.arj", 0},  {"p.gz", 0},  {"p.tgz", 0}, {"p.tar.gz", 0}, {"p.zipx", 8},  {"p.gzip", 8},
      {"zip", 8},    {"p.", 8},    {"p.png", 8}, {"q.zip/r", 8}, {"q.gz/r.txt", 8},
  };
  for (const auto& [name, method] : cases) writeBytes(root / name, "some bytes " + name);
  ASSERT_EQ(compressPath(root.string(), archive), 1);
  ParsedArchive a = parseArchive(archiveBytes(archive));
  ASSERT_EQ(a.error, "");
  std::map<std::string, int> methods;
  for (const CentralRecord& c : a.centrals) methods[c.name] = c.method;
  for (const auto& [name, method] : cases) EXPECT_EQ(methods[name], method) << name;
}

TEST_F(ZipWriterTest, TimesAreLocalForMsDosAndClampedForTheExtraField) {
  // A zone eight hours east of UTC, so that a local conversion shows.
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  std::string savedZone = saved ? saved : "";
  ::setenv("TZ", "CST-8", 1);
  ::tzset();

  // The first two times are set on the file in UTC seconds; the rest is what the archive must
  // hold, local time in the MS-DOS fields and UTC in the extra field.
  struct Case {
    std::string name;
    std::int64_t modified, accessed;
    std::uint16_t dosDate, dosTime;
    std::uint32_t unixModified, unixAccessed;
  };
  // 2011-05-06 07:08:10 UTC is 15:08:10 local.
  const std::int64_t may2011 = 1304665690;
  // 1965-03-04 05:06:07 UTC and 2050-07-08 09:10:11 UTC.
  const std::int64_t in1965 = -152391233, in2050 = 2540884211;
  // An MS-DOS date packs year - 1980, month and day, and a time packs hour, minute and half the
  // seconds. 2011-05-06 15:08:10 gives 31, 5, 6 and 15, 8, 5; in 2050 the local 17:10:11 loses its
  // odd second, as 11 / 2 is 5.
  const std::vector<Case> cases = {
      {"plain.txt", may2011, may2011 + 86400, (31 << 9) | (5 << 5) | 6, (15 << 11) | (8 << 5) | 5, 1304665690u,
       1304752090u},
      // Before 1970: the extra field keeps the time of day on 1 January 1970; the
      // MS-DOS fields cannot go below 1980.
      {"old.txt", in1965, in1965, (0 << 9) | (1 << 5) | 1, 0, 5 * 3600 + 6 * 60 + 7, 5 * 3600 + 6 * 60 + 7},
      // After 2037: 31 December 2037 at the same time of day; 2050 fits MS-DOS.
      {"future.txt", in2050, may2011, (70 << 9) | (7 << 5) | 8, (17 << 11) | (10 << 5) | 5,
       2145830400u + 9 * 3600 + 10 * 60 + 11, 1304665690u},
  };
  for (const Case& c : cases) {
    writeBytes(root / c.name, c.name);
    // utimensat takes the access time first, the reverse of the order in Case.
    struct timespec times[2] = {{static_cast<time_t>(c.accessed), 0}, {static_cast<time_t>(c.modified), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / c.name).c_str(), times, 0), 0);
  }
  // The result is kept and asserted only after the zone is restored, because a failed ASSERT
  // returns at once and would leave the changed zone to later tests.
  int result = compressPath(root.string(), archive);
  ::setenv("TZ", savedZone.c_str(), 1);
  // TZ was absent before, so it is removed again and not left set.
  if (!saved) ::unsetenv("TZ");
  ::tzset();
  ASSERT_EQ(result, 1);

  ParsedArchive a = parseArchive(archiveBytes(archive));
  ASSERT_EQ(a.error, "");
  for (std::size_t i = 0; i < a.centrals.size(); ++i) {
    const LocalRecord& l = a.locals[i];
    // The search result is used unchecked, which relies on the tree holding no files but those of
    // the cases.
    const Case& c = *std::find_if(cases.begin(), cases.end(), [&](const Case& x) { return x.name == l.name; });
    SCOPED_TRACE(c.name);
    EXPECT_EQ(l.date, c.dosDate);
    EXPECT_EQ(l.time, c.dosTime);
    EXPECT_EQ(le32(l.extra, 5), c.unixModified);
    EXPECT_EQ(le32(l.extra, 9), c.unixAccessed);
    // utimensat cannot set a birth time, so the file is asked for it. Where the file system
    // reports none, the mask bit is missing and the modification time is expected instead.
    struct statx info {};
    ASSERT_EQ(::statx(AT_FDCWD, (root / c.name).c_str(), 0, STATX_BTIME | STATX_MTIME, &info), 0);
    std::int64_t born = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : c.modified;
    // 2145916800 is the start of 2038 in UTC. Outside this range the stored time is clamped and
    // would not equal born, as with a fallback to 1965.
    if (born >= 0 && born < 2145916800) {
      EXPECT_EQ(le32(l.extra, 13), static_cast<std::uint32_t>(born));
    }
  }
}

TEST_F(ZipWriterTest, FolderEntriesCarryTheTimeTheyWereAdded) {
  fs::create_directories(root / "sub");
  // The clock is read on both sides of the call, so each of the three times, at offsets 5, 9 and
  // 13, must lie between the two readings.
  std::uint32_t before = static_cast<std::uint32_t>(std::time(nullptr));
  ASSERT_EQ(compressPath(root.string(), archive), 1);
  std::uint32_t after = static_cast<std::uint32_t>(std::time(nullptr));
  ParsedArchive a = parseArchive(archiveBytes(archive));
  // The packed folder itself gets no entry, which leaves "sub/" alone.
  ASSERT_EQ(a.locals.size(), 1u);
  for (int slot = 0; slot < 3; ++slot) {
    std::uint32_t t = le32(a.locals[0].extra, 5 + 4 * slot);
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
  }
}

TEST_F(ZipWriterTest, AnExistingArchiveIsReplacedWhole) {
  writeBytes(root / "new.txt", "new");
  // The first archive is the larger one, so that bytes of it left behind would show as a tail
  // after the new end record.
  writeBytes(scratch.path() / "old" / "old.txt", std::string(50000, 'o'));
  ASSERT_EQ(compressPath((scratch.path() / "old").string(), archive), 1);
  std::string old = archiveBytes(archive);
  ASSERT_EQ(compressPath(root.string(), archive), 1);
  std::string now = archiveBytes(archive);
  ParsedArchive a = parseArchive(now);
  ASSERT_EQ(a.error, "") << "no byte of the old archive is left after the end record";
  EXPECT_EQ(entryNames(a), std::vector<std::string>{"new.txt"});
  EXPECT_LT(now.size(), old.size());
}

TEST_F(ZipWriterTest, ASingleFileBecomesTheOnlyEntryUnderItsOwnName) {
  writeBytes(scratch.path() / "x" / "y.txt", "why");
  ASSERT_EQ(compressPath(scratch / "x/y.txt", archive), 1);
  ParsedArchive a = parseArchive(archiveBytes(archive));
  ASSERT_EQ(a.error, "");
  // The name is the last part of the path, without the "x/" before it.
  ASSERT_EQ(entryNames(a), std::vector<std::string>{"y.txt"});
  EXPECT_EQ(a.centrals[0].external, 0x81800020u);
  EXPECT_EQ(rawInflate(a.locals[0].data), std::optional<std::string>("why"));
}

TEST_F(ZipWriterTest, ASingleFileThatCannotBeReadLeavesNoArchive) {
  // Reading this process's memory file at offset 0 fails, although it opens.
  EXPECT_EQ(compressPath("/proc/self/mem", archive), 0);
  EXPECT_FALSE(fs::exists(archive));
  // Compressing a file onto itself would truncate it first; it is refused untouched.
  writeBytes(root / "self.zip", "keep me");
  EXPECT_EQ(compressPath((root / "self.zip").string(), (root / "self.zip").string()), 0);
  EXPECT_EQ(readBytes(root / "self.zip"), "keep me");
}

// Sets the length without writing data, so even a file of 4 GiB takes hardly any disk. False if
// the file cannot be opened or the file system refuses the size.
bool makeSparseFile(const fs::path& file, off_t size) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
  bool ok = fd >= 0 && ::ftruncate(fd, size) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

// A chain of folders "d/d/..." below a folder, with one file at the bottom. Its
// paths are longer than the system takes, so it is made and removed level by level.
class DeepChain {
 public:
  // Goes down by descriptor: each folder is made and opened relative to the one above, so no call
  // sees more than a one-letter path. Any failure leaves made_ false.
  DeepChain(const fs::path& top, int depth, const std::string& contents) : top_(top), depth_(depth) {
    fs::create_directories(top);
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth && fd >= 0; ++i) {
      ::mkdirat(fd, "d", 0755);
      int sub = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
      ::close(fd);
      // The folder above is closed by now, so at most two descriptors are open however deep the
      // chain is.
      fd = sub;
    }
    if (fd < 0) return;
    int file = ::openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0644);
    // A short write counts as a failure, as the file must hold all of the contents.
    made_ = file >= 0 && ::write(file, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    if (file >= 0) ::close(file);
    ::close(fd);
  }
  // Descends as far as the chain really reaches, so a half-made one is removed too, then deletes
  // from the bottom up. The top folder stays.
  ~DeepChain() {
    int fd = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY);
    int levels = 0;
    for (; levels < depth_ && fd >= 0; ++levels) {
      int sub = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
      // fd still holds the deepest folder found, which is where the removal starts.
      if (sub < 0) break;
      ::close(fd);
      fd = sub;
    }
    if (fd < 0) return;
    ::unlinkat(fd, "deep.txt", 0);
    for (; levels > 0; --levels) {
      // A folder can be removed only once it is empty and from its parent, so the parent is opened
      // first. With three levels, "d" goes from d/d, then from d, then from the top.
      int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = parent;
      if (fd < 0) return;
      ::unlinkat(fd, "d", AT_REMOVEDIR);
    }
    ::close(fd);
  }
  // To be asserted before the chain is used, since the constructor reports a failure in no other
  // way.
  bool made() const { return made_; }

 private:
  fs::path top_;
  int depth_;
  bool made_ = false;
};

// Sorted, because the listing order is unspecified and the result is compared with a fixed list.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Whatever stops an archive short, the one at its path before stays whole and
// nothing else is left beside it.
TEST_F(ZipWriterTest, AnArchiveThatCannotBeCompletedLeavesTheEarlierOneWhole) {
  const bool root_user = ::geteuid() == 0;
  // One way to stop an archive short. Cases that leave out the last two members get no small disk
  // and no shared fixture, and so pack the tree that make filled.
  struct Case {
    const char* what;
    bool ordinaryUserOnly;  // permissions do not stop the superuser
    std::function<void(const fs::path& tree)> make;
    const char* diskSize = nullptr;  // the archive goes onto a file system this small
    std::function<fs::path()> shared;  // a shared fixture compressed in place of the tree
  };
  const std::vector<Case> cases = {
      {"a file too large for 32-bit sizes", false,
       [](const fs::path& t) {
         writeBytes(t / "a.txt", "a");
         // 0x100000000 is 4294967296, one more than 32 bits hold. A failed ASSERT leaves just this
         // lambda, not the test.
         ASSERT_TRUE(makeSparseFile(t / "huge.bin", 0x100000000LL));
       }},
      {"more entries than the format holds", false, [](const fs::path&) {}, nullptr,
       [] { return test::entryLimitTree().parent_path(); }},
      {"an unreadable file", true,
       [](const fs::path& t) {
         writeBytes(t / "a.txt", "a");
         writeBytes(t / "sub/secret.txt", "no");
         fs::permissions(t / "sub/secret.txt", fs::perms::none);
       }},
      {"an unreadable sub-folder", true,
       [](const fs::path& t) {
         writeBytes(t / "a.txt", "a");
         writeBytes(t / "sub/inner/hidden.txt", "no");
         fs::permissions(t / "sub/inner", fs::perms::none);
       }},
      {"a full disk", false, [](const fs::path& t) { writeBytes(t / "noise.bin", randomBytes(600000, 9)); },
       "size=256k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ordinaryUserOnly && root_user) continue;
    ScratchFolder dir;
    const fs::path tree = dir.path() / "tree";
    fs::create_directories(tree);
    c.make(tree);
    // Declared after dir and therefore destroyed before it, so the mount object goes before the
    // folder it was mounted in.
    std::optional<SmallMount> disk;
    // The 600000 random bytes do not shrink, so they cannot fit into 256 KiB, which is 262144
    // bytes.
    if (c.diskSize) {
      disk.emplace(dir.path() / "out", c.diskSize);
      if (!disk->mounted()) continue;  // mounting needs root
    }
    const fs::path out = dir.path() / "out" / "earlier.zip";
    writeBytes(out, "the archive from yesterday");
    const fs::path source = c.shared ? c.shared() : tree;
    // An empty path from the shared fixture stays empty through parent_path, and would otherwise
    // give -1 for a bad argument, not the 0 under test.
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(compressPath(source.string(), out.string()), 0);
    EXPECT_EQ(readBytes(out), "the archive from yesterday");
    EXPECT_EQ(namesIn(out.parent_path()), std::vector<std::string>{"earlier.zip"}) << "no temporary file left";
    // Permissions are given back so that an ordinary user can list and delete the tree again.
    fs::permissions(tree, fs::perms::owner_all, fs::perm_options::add);
    if (fs::exists(tree / "sub/inner")) fs::permissions(tree / "sub/inner", fs::perms::owner_all);
  }
}

TEST_F(ZipWriterTest, TheEntryLimitIsReachedExactly) {
  const fs::path full = test::entryLimitTree();
  ASSERT_FALSE(full.empty());
  // 65535 is the largest count a 16-bit field holds, so this tree must just succeed.
  ASSERT_EQ(compressPath(full.string(), archive), 1);
  ParsedArchive a = parseArchive(archiveBytes(archive));
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.entriesTotal, 65535);
  // The folder around it: one entry more.
  EXPECT_EQ(compressPath(full.parent_path().string(), archive), 0);
  EXPECT_EQ(parseArchive(archiveBytes(archive)).entriesTotal, 65535) << "the earlier archive stays";
}

TEST_F(ZipWriterTest, DepthIsNoLimitBelowTheNameLength) {
  DeepChain chain(root, 3000, "at the bottom");
  ASSERT_TRUE(chain.made());
  writeBytes(root / "top.txt", "top");
  ASSERT_EQ(compressPath(root.string(), archive), 1);
  ParsedArchive a = parseArchive(archiveBytes(archive));
  ASSERT_EQ(a.error, "");
  // 3000 folder entries and two files. Files come before sub-folders, so top.txt is entry 0, "d/"
  // entry 1, the deepest folder entry 3000 and its file entry 3001.
  ASSERT_EQ(a.locals.size(), 3002u);
  std::string deepest;
  for (int i = 0; i < 3000; ++i) deepest += "d/";
  EXPECT_EQ(a.locals.front().name, "top.txt");
  EXPECT_EQ(a.locals[3000].name, deepest);
  EXPECT_EQ(a.locals.back().name, deepest + "deep.txt");
  EXPECT_EQ(rawInflate(a.locals.back().data), std::optional<std::string>("at the bottom"));
}

TEST_F(ZipWriterTest, AReplacedArchiveKeepsItsModeAndAReadOnlyOneIsNeverReplaced) {
  writeBytes(root / "a.txt", "a");
  writeBytes(archive, "earlier");
  ::chmod(archive.c_str(), 0640);
  ASSERT_EQ(compressPath(root.string(), archive), 1);
  struct stat info {};
  ASSERT_EQ(::stat(archive.c_str(), &info), 0);
  // Only the permission bits are compared, as st_mode also holds the file type.
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  writeBytes(archive, "read-only");
  ::chmod(archive.c_str(), 0444);
  EXPECT_EQ(compressPath(root.string(), archive), 0) << "refused for root too";
  // A single file as the source must be refused in the same way as a folder.
  EXPECT_EQ(compressPath((root / "a.txt").string(), archive), 0);
  EXPECT_EQ(readBytes(archive), "read-only");

  // Through a link the file it names is replaced, and the link stays a link.
  ::chmod(archive.c_str(), 0644);
  fs::create_symlink(archive, scratch.path() / "link.zip");
  ASSERT_EQ(compressPath(root.string(), scratch / "link.zip"), 1);
  EXPECT_TRUE(fs::is_symlink(scratch.path() / "link.zip"));
  // Read under its real name, which shows that the write through the link reached the file.
  EXPECT_EQ(entryNames(parseArchive(archiveBytes(archive))), std::vector<std::string>{"a.txt"});
}

TEST_F(ZipWriterTest, BadArgumentsAndUncreatableArchives) {
  writeBytes(root / "a.txt", "a");
  // Empty or missing paths and a link as the source give -1; a sound source whose archive cannot
  // be created gives 0.
  EXPECT_EQ(compressPath("", archive), -1);
  EXPECT_EQ(compressPath(root.string(), ""), -1);
  EXPECT_EQ(compressPath(scratch / "missing", archive), -1);
  fs::create_symlink(root, scratch.path() / "link");
  EXPECT_EQ(compressPath(scratch / "link", archive), -1) << "the source itself is not followed either";
  EXPECT_FALSE(fs::exists(archive));
  // Missing parent folders of the archive are not made, as the last check confirms.
  EXPECT_EQ(compressPath(root.string(), scratch / "no/such/folder/out.zip"), 0);
  EXPECT_EQ(compressPath((root / "a.txt").string(), scratch / "no/such/folder/out.zip"), 0);
  EXPECT_FALSE(fs::exists(scratch.path() / "no"));
}

TEST_F(ZipWriterTest, LinksAreNeitherAddedNorFollowed) {
  writeBytes(root / "real.txt", "real");
  writeBytes(scratch.path() / "elsewhere" / "secret.txt", "secret");
  // A link to a file, one to a folder and one to nothing; the last must not fail the archive
  // either.
  fs::create_symlink(root / "real.txt", root / "link.txt");
  fs::create_symlink(scratch.path() / "elsewhere", root / "linked-folder");
  fs::create_symlink(scratch.path() / "gone", root / "dangling");
  ASSERT_EQ(compressPath(root.string(), archive), 1);
  EXPECT_EQ(entryNames(parseArchive(archiveBytes(archive))), std::vector<std::string>{"real.txt"});
}

TEST_F(ZipWriterTest, AnArchiveInsideTheFolderIsNotAddedToItself) {
  writeBytes(root / "a.txt", "a");
  writeBytes(root / "inner" / "b.txt", "b");
  std::string inside = (root / "inner" / "self.zip").string();
  for (int run = 0; run < 2; ++run) {  // the second time, over the archive the first left there
    ASSERT_EQ(compressPath(root.string(), inside), 1);
    ParsedArchive a = parseArchive(archiveBytes(inside));
    ASSERT_EQ(a.error, "");
    // With one file at each level the order is fixed, so the list can be written out.
    EXPECT_EQ(entryNames(a), (std::vector<std::string>{"a.txt", "inner/", "inner/b.txt"}));
  }
}

TEST_F(ZipWriterTest, NamesAreSystemCodePageBytesAndMayExceed259Bytes) {
  // On disk the names are UTF-8; in the archive they are GB18030 and never flagged UTF-8.
  writeBytes(root / utf8(u8"字体") / utf8(u8"主题.txt"), "x");
  // Each part stays within the 255 bytes a file name may have, while the whole entry name is 200 +
  // 1 + 100 = 301 bytes.
  std::string longFolder(200, 'f'), longFile(100, 'n');
  writeBytes(root / longFolder / longFile, "long");
  ASSERT_EQ(compressPath(root.string(), archive), 1);
  ParsedArchive a = parseArchive(archiveBytes(archive));
  ASSERT_EQ(a.error, "");
  std::vector<std::string> listed = entryNames(a);
  std::set<std::string> names(listed.begin(), listed.end());
  EXPECT_TRUE(names.count("\xD7\xD6\xCC\xE5/\xD6\xF7\xCC\xE2.txt")) << "GB18030 bytes";
  EXPECT_TRUE(names.count("字体/主题.txt"_text)) << "the same as a text literal";
  EXPECT_TRUE(names.count(longFolder + "/" + longFile));
  for (const CentralRecord& c : a.centrals) EXPECT_EQ(c.flags & 0x0800, 0) << c.name;
}

// Packing a tree and extracting it again gives the same tree, whatever its names
// hold: spaces, two- and four-byte characters, bytes that are not UTF-8, and names
// as long as the file system takes. (A "\" inside a name is read back as a folder
// separator, as archives made on Windows need, so it cannot come back as it was.)
TEST_F(ZipWriterTest, TreesOfAwkwardNamesComeBackWhole) {
  const std::vector<std::string> pieces = {
      "with space inside", utf8(u8"字体"), utf8(u8"\U0001F600 emoji"), "\xFF\xFE raw",
      "bad\xC3(utf8", "tab\there", std::string(255, 'n'), [] {
        std::string s;
        for (int i = 0; i < 85; ++i) s += utf8(u8"主");
        return s;  // 255 bytes on disk, 170 in the archive
      }()};
  // mt19937 gives the same sequence for a seed everywhere, so the seed in a failure message is
  // enough to build the same tree again.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    ScratchFolder dir;
    const fs::path tree = dir.path() / "tree";
    fs::create_directories(tree);
    std::vector<fs::path> folders = {tree};
    for (int n = 0; n < 20; ++n) {
      // Drawn from all folders made so far, so the tree can grow deep as well as wide.
      const fs::path parent = folders[random() % folders.size()];
      std::string name = pieces[random() % pieces.size()];
      // The number keeps short names apart. Names near the 255-byte limit have no room for it, so
      // they can come up twice in one folder and are then skipped below.
      if (name.size() < 250) name += " " + std::to_string(n);
      if (fs::exists(fs::symlink_status(parent / name))) continue;
      if (random() % 3 == 0) {
        fs::create_directory(parent / name);
        folders.push_back(parent / name);
      } else {
        writeBytes(parent / name, random() % 2 ? randomBytes(random() % 40000, seed * 100 + n) : textBytes(3000));
      }
    }
    const std::string zip = dir / "tree.zip";
    ASSERT_EQ(compressPath(tree.string(), zip), 1);
    const fs::path back = dir.path() / "back";
    fs::create_directories(back);
    ASSERT_EQ(extractArchive(zip, back.string()), 1);
    EXPECT_EQ(treeOf(back), treeOf(tree));
  }
}

}  // namespace
}  // namespace quillora::test
