// A large entry is inflated on its own thread and written by a second one
// where more threads are allowed: what lands on disk, the outcome and what a
// failed entry leaves behind are the ones a single thread gives.
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <memory>
#include <tuple>

#include "project/file_descriptor.h"
#include "support/path_text.h"
#include "zip/zip_reader.h"
#include "zip/zip_test_support.h"
#include "zip/zip_write_ring.h"
#include "zip/zip_writer.h"

namespace quillora::test {
namespace {

namespace fs = std::filesystem;

// Past the size from which entries get a second thread, by a few buffers and
// a ragged end, so that the last buffer is handed over part full.
const std::size_t kLarge = 2 * WriteRing::entriesFrom + 3 * WriteRing::slotSize + 12345;

std::string styleText(std::size_t n, int seed) {
  std::string s;
  for (int i = 0; s.size() < n; ++i)
    s += "<dimen name=\"d_" + std::to_string((i * 37 + seed) % 1499) + "\">" + std::to_string(i % 400) +
         "dip</dimen>\r\n";
  return s.substr(0, n);
}

class ZipLargeEntryTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  const std::string text = styleText(kLarge, 1);
  const std::string noise = randomBytes(kLarge, 2);

  struct Extracted {
    ExtractOutcome outcome;
    Tree tree;
  };

  Extracted extractOn(const std::string& archive, unsigned threads, const std::string& folder) {
    const fs::path target = scratch.path() / folder;
    fs::remove_all(target);
    Extracted e;
    e.outcome = extractArchiveWith(FsPath(archive), test::fsPath(target), test::onThreads(threads));
    e.tree = treeOf(target);
    return e;
  }

  // One thread, eight from the file and eight from memory: the outcome, the
  // entry it names and the tree left must all agree. Gives one thread's.
  Extracted sameEveryWay(const std::string& archive) {
    const Extracted one = extractOn(archive, 1, "one");
    const Extracted many = extractOn(archive, 8, "many");
    const std::string bytes = readBytes(archive);
    const fs::path fromMemory = scratch.path() / "memory";
    fs::remove_all(fromMemory);
    const ExtractOutcome memory = extractArchiveWith(
        FsPath(), test::fsPath(fromMemory),
        test::inMemory(
            8, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    for (const auto& [what, end, name, tree] :
         {std::tuple{"from the file", many.outcome.end, many.outcome.entry, many.tree},
          std::tuple{"from memory", memory.end, memory.entry, treeOf(fromMemory)}}) {
      SCOPED_TRACE(what);
      EXPECT_EQ(end, one.outcome.end);
      EXPECT_EQ(name, one.outcome.entry);
      EXPECT_TRUE(tree == one.tree) << "the trees differ";
    }
    return one;
  }
};

TEST_F(ZipLargeEntryTest, LargeEntriesOfEveryShapeExtractAsOnOneThread) {
  // Alone (the one-thread loop with threads to spare) and among small
  // entries (the entries spread over threads), stored and deflated.
  const std::vector<EntrySpec> large = {fileEntry("big/text.xml", text, 8), fileEntry("big/noise.bin", noise, 0),
                                        fileEntry("big/noise.jpg", noise, 8)};
  for (const EntrySpec& e : large) {
    SCOPED_TRACE(e.name);
    const std::string alone = scratch / "alone.zip";
    writeBytes(alone, buildArchive({e}));
    EXPECT_TRUE(sameEveryWay(alone).tree == (Tree{{"big/", ""}, {e.name, e.content}}));
  }
  std::vector<EntrySpec> mixed = {fileEntry("a/first.xml", styleText(3000, 3), 8)};
  mixed.insert(mixed.end(), large.begin(), large.end());
  for (int i = 0; i < 20; ++i) mixed.push_back(fileEntry("b/f" + std::to_string(i), styleText(500 + i, i), 8));
  const std::string among = scratch / "among.zip";
  writeBytes(among, buildArchive(mixed));
  const Extracted e = sameEveryWay(among);
  EXPECT_EQ(e.outcome.end, ExtractEnd::Done);
  EXPECT_TRUE(e.tree.at("big/text.xml") == text);
  EXPECT_TRUE(e.tree.at("big/noise.jpg") == noise);
  EXPECT_EQ(e.tree.size(), 27u);
}

TEST_F(ZipLargeEntryTest, ArchivesOfOurWriterAndOfInfoZipExtractAsOnOneThread) {
  const fs::path tree = scratch.path() / "tree";
  writeBytes(tree / "audioeffect" / "readme.txt", text);
  writeBytes(tree / "wallpaper" / "default_wallpaper.jpg", noise);
  writeBytes(tree / "description.xml", "<theme/>");
  const Tree expected = treeOf(tree);
  const std::string ours = scratch / "ours.zip";
  ASSERT_EQ(compressPath(tree.string(), ours), 1);
  EXPECT_TRUE(sameEveryWay(ours).tree == expected);
  if (!haveProgram("/usr/bin/zip")) GTEST_SKIP() << "zip is not installed: its archives were left out";
  // Deflated (the noise stored, as zip does with what does not shrink) and all stored.
  for (const char* level : {"-6", "-0"}) {
    SCOPED_TRACE(level);
    const std::string theirs = scratch / "theirs.zip";
    fs::remove(theirs);
    ASSERT_EQ(
        runCommand("cd " + shellQuoted(tree.string()) + " && zip -q -r " + level + " " + shellQuoted(theirs) + " .")
            .exitCode,
        0);
    EXPECT_TRUE(sameEveryWay(theirs).tree == expected);
  }
}

TEST_F(ZipLargeEntryTest, AFaultInALargeEntryEndsItAsOnOneThread) {
  std::string damaged = rawDeflate(text);
  for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i)
    damaged[i] = static_cast<char>(~damaged[i]);
  EntrySpec wrongCrc = fileEntry("big/text.xml", text, 8), wrongStoredCrc = fileEntry("big/noise.bin", noise, 0);
  wrongCrc.crc = wrongStoredCrc.crc = 7;
  EntrySpec broken = fileEntry("big/text.xml", text, 8);
  broken.data = damaged;
  EntrySpec bomb = fileEntry("big/text.xml", text, 8);
  bomb.size = static_cast<std::uint32_t>(WriteRing::entriesFrom + 5 * WriteRing::slotSize / 2);
  EntrySpec shortOfItsSize = fileEntry("big/text.xml", text, 8);
  shortOfItsSize.size = static_cast<std::uint32_t>(kLarge + WriteRing::slotSize);
  // Damaged data is caught as bad codes or as a stream of the wrong length,
  // depending on where the damage falls; what it decoded to is garbage.
  struct Case {
    const char* what;
    EntrySpec bad;
    ExtractEnd end, orEnd;
    bool leavesItsBeginning;
  };
  const Case cases[] = {
      {"a wrong CRC-32", wrongCrc, ExtractEnd::DataError, ExtractEnd::DataError, true},
      {"a wrong CRC-32 of a stored entry", wrongStoredCrc, ExtractEnd::DataError, ExtractEnd::DataError, true},
      {"damaged data halfway", broken, ExtractEnd::DataError, ExtractEnd::SizeLies, false},
      {"more data than the declared size", bomb, ExtractEnd::SizeLies, ExtractEnd::SizeLies, true},
      {"less data than the declared size", shortOfItsSize, ExtractEnd::SizeLies, ExtractEnd::SizeLies, true},
  };
  for (const auto& [what, bad, end, orEnd, leavesItsBeginning] : cases) {
    SCOPED_TRACE(what);
    std::vector<EntrySpec> entries;
    for (int i = 0; i < 10; ++i) entries.push_back(fileEntry("a/f" + std::to_string(i), styleText(4000, i), 8));
    entries.push_back(bad);
    for (int i = 0; i < 10; ++i) entries.push_back(fileEntry("b/f" + std::to_string(i), styleText(4000, i), 8));
    const std::string archive = scratch / "faulty.zip";
    writeBytes(archive, buildArchive(entries));
    const Extracted e = sameEveryWay(archive);
    EXPECT_TRUE(e.outcome.end == end || e.outcome.end == orEnd) << static_cast<int>(e.outcome.end);
    EXPECT_EQ(e.outcome.entry, bad.name);
    EXPECT_FALSE(e.tree.count("b/")) << "nothing after the fault is left";
    ASSERT_TRUE(e.tree.count(bad.name));
    const std::string& left = e.tree.at(bad.name);
    if (leavesItsBeginning) {
      EXPECT_TRUE(left == bad.content.substr(0, left.size())) << "what is left is the entry's own beginning";
    } else {
      EXPECT_TRUE(left.substr(0, 1000) == bad.content.substr(0, 1000)) << "the data before the damage is kept";
    }
    if (bad.size && *bad.size < bad.content.size()) {
      EXPECT_EQ(left.size(), *bad.size) << "a bomb stops at its size";
    }
  }
}

// The process's file-size limit fails a write partway through the entry,
// as a full disk would, wherever the tests run and whoever runs them: midway,
// and in the last buffer, which is only written once all is inflated. A write
// that failed comes first, even where the entry meets a fault of its own later.
TEST_F(ZipLargeEntryTest, AWriteThatFailsPartwayEndsTheEntryAsOnOneThread) {
  EntrySpec bomb = fileEntry("big/text.xml", text, 8);
  bomb.size = static_cast<std::uint32_t>(WriteRing::entriesFrom + 5 * WriteRing::slotSize / 2);
  const rlim_t midway = WriteRing::entriesFrom + WriteRing::slotSize + 4099, nearTheEnd = kLarge - 1000;
  const std::pair<EntrySpec, rlim_t> cases[] = {
      {fileEntry("big/text.xml", text, 8), midway},  {fileEntry("big/noise.bin", noise, 0), midway},
      {fileEntry("big/text.xml", text, 8), nearTheEnd}, {fileEntry("big/noise.bin", noise, 0), nearTheEnd},
      {bomb, *bomb.size - 1000},
  };
  for (const auto& [bad, cap] : cases) {
    SCOPED_TRACE(bad.name + " to " + std::to_string(cap));
    const std::string archive = scratch / "large.zip";
    writeBytes(archive, buildArchive({fileEntry("a.xml", "<a/>", 8), bad, fileEntry("z.xml", "<z/>", 8)}));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = cap;
    void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Extracted one = extractOn(archive, 1, "one");
    const Extracted many = extractOn(archive, 8, "many");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(one.outcome.end, ExtractEnd::CannotWrite);
    EXPECT_EQ(many.outcome.end, ExtractEnd::CannotWrite);
    EXPECT_EQ(many.outcome.entry, bad.name);
    EXPECT_TRUE(many.tree == one.tree) << "the trees differ";
    EXPECT_EQ(many.tree.at(bad.name).size(), cap);
    EXPECT_TRUE(many.tree.at(bad.name) == bad.content.substr(0, cap));
    EXPECT_FALSE(many.tree.count("z.xml"));
  }
}

TEST_F(ZipLargeEntryTest, TheRingWritesInOrderAndGivesUpWithoutWaitingOnAFailedWrite) {
  const fs::path file = scratch.path() / "out.bin";
  WorkPool pool(1);
  // With the pool's thread free, and with it busy throughout: then the
  // entry's own thread writes each buffer once the ring is full.
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "busy pool" : "free pool");
    std::mutex mutex;
    std::condition_variable opened;
    bool open = !busy;
    WorkGroup held;
    pool.submit(held, [&] {
      std::unique_lock lock(mutex);
      opened.wait(lock, [&] { return open; });
      return true;
    });
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd.valid());
    WriteRing ring(fd.get(), pool);
    ASSERT_TRUE(ring.start());
    // Pieces of every size, some ending a buffer exactly, some straddling none.
    std::size_t at = 0;
    for (std::size_t step = 1; at < noise.size(); step = step * 7 % 300007 + 1) {
      std::uint8_t* space = ring.space();
      const std::size_t n = std::min({step, ring.room(), noise.size() - at});
      std::memcpy(space, noise.data() + at, n);
      ASSERT_TRUE(ring.put(space, n));
      at += n;
    }
    ASSERT_TRUE(ring.finish());
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    opened.notify_all();
    pool.wait(held);
    EXPECT_TRUE(readBytes(file) == noise);
    EXPECT_EQ(ring.crc(), crcOf(noise));
  }

  // Writing to a descriptor opened for reading fails at the first buffer;
  // the rest is taken and dropped, never waited on.
  UniqueFd readOnly(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  WriteRing failing(readOnly.get(), pool);
  ASSERT_TRUE(failing.start());
  bool accepted = true;
  for (std::size_t i = 0; i < 3 * WriteRing::slots; ++i) {
    failing.space();
    accepted = failing.put(nullptr, failing.room());
  }
  EXPECT_FALSE(accepted);
  EXPECT_FALSE(failing.finish());
  EXPECT_TRUE(readBytes(file) == noise);
}

// The memory rings hold is bounded for the whole program: past the most at
// once, an entry is written on its own thread, until a ring is given back.
TEST_F(ZipLargeEntryTest, NoMoreRingsThanTheMostAreAtWorkAtOnce) {
  UniqueFd sink(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  WorkPool pool(2);
  std::vector<std::unique_ptr<WriteRing>> rings;
  for (int i = 0; i < WriteRing::most; ++i) {
    rings.push_back(std::make_unique<WriteRing>(sink.get(), pool));
    ASSERT_TRUE(rings.back()->start());
  }
  WriteRing oneTooMany(sink.get(), pool);
  EXPECT_FALSE(oneTooMany.start());
  EXPECT_TRUE(oneTooMany.finish()) << "nothing was handed to it, so nothing failed";
  rings.pop_back();
  WriteRing next(sink.get(), pool);
  EXPECT_TRUE(next.start());
}

}  // namespace
}  // namespace quillora::test
