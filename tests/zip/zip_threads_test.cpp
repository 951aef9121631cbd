// Archives written on many threads are the ones one thread writes, byte for
// byte once the times (which differ between any two runs) are blanked out, and
// their failures are the same failures.
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <random>

#include "support/path_text.h"
#include "support/thread_count.h"
#include "zip/deflate_parallel.h"
#include "zip/zip_pool.h"
#include "zip/zip_reader.h"
#include "zip/zip_test_support.h"
#include "zip/zip_writer.h"

namespace quillora::test {
namespace {

namespace fs = std::filesystem;

std::string styleText(std::size_t n, int seed) {
  std::string s;
  for (int i = 0; s.size() < n; ++i)
    s += "<color name=\"c_" + std::to_string((i * 31 + seed) % 997) + "\">#ff" + std::to_string(i % 10) + "0aa</color>\r\n";
  return s.substr(0, n);
}

// The archive with every time field zeroed: the MS-DOS time and date of each
// header and the Unix times of each "UT" field.
std::string withoutTimes(std::string bytes) {
  const ParsedArchive a = parseArchive(bytes);
  EXPECT_EQ(a.error, "");
  auto zero = [&](std::size_t at, std::size_t n) { bytes.replace(at, n, std::string(n, '\0')); };
  for (const LocalRecord& l : a.locals) {
    zero(l.offset + 10, 4);
    zero(l.offset + 30 + l.name.size() + 5, 12);
  }
  std::size_t at = a.directoryOffset;
  for (const CentralRecord& c : a.centrals) {
    zero(at + 12, 4);
    zero(at + 46 + c.name.size() + 5, 4);
    at += 46 + c.name.size() + c.extra.size() + c.commentLength;
  }
  return bytes;
}

// Notes as a theme carries them: words of a small vocabulary and numbers.
std::string notes(std::size_t n, unsigned seed) {
  static const char* const words[] = {"theme", "wallpaper", "icon", "lock", "screen", "clock",
                                      "font", "ringtone", "preview", "status", "bar", "launcher"};
  std::mt19937 g(seed);
  std::string s;
  while (s.size() < n) s += (g() % 10 ? std::string(words[g() % 12]) : std::to_string(g() % 1000000)) + ' ';
  return s.substr(0, n);
}

class ZipThreadsTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  fs::path root = scratch.path() / "theme";

  // A theme's mix: pictures that do not shrink, style files that do, stored
  // archives, empty files, deep and empty folders, and a few large files.
  void makeTree() {
    for (int c = 0; c < 6; ++c) {
      const fs::path component = root / ("com.example.app" + std::to_string(c));
      writeBytes(component / "theme_values.xml", styleText(20000 + 7000 * c, c));
      for (int p = 0; p < 40; ++p) {
        const fs::path folder = component / "res" / (p % 3 ? "drawable-xhdpi" : "raw/deep/er");
        writeBytes(folder / ("icon_" + std::to_string(p) + ".png"),
                   randomBytes(100 + 2311 * p, c * 100 + p) + styleText(p * 50, p));
      }
      fs::create_directories(component / "empty" / "inside");
    }
    // Stored, and large enough to be started among the largest.
    writeBytes(root / "boots" / "bootanimation.zip", randomBytes(1300000, 7));
    writeBytes(root / "fonts" / "big.ttf", styleText(900000, 3) + randomBytes(600000, 8));
    writeBytes(root / "wallpaper" / "default_wallpaper.jpg", randomBytes(1200000, 9));
    // Past the size from which entries are made into files of their own.
    writeBytes(root / "wallpaper" / "default_lock_wallpaper.jpg", randomBytes(4500000, 10) + styleText(800000, 4));
    writeBytes(root / "empty.txt", "");
    writeBytes(root / ".hidden", "dot");
    writeBytes(root / "locked.txt", "read only");
    fs::permissions(root / "locked.txt", fs::perms::owner_read);
  }

  std::string written(WorkPool* pool, const std::string& name) {
    const std::string archive = scratch / name;
    EXPECT_EQ(compressPathOn(test::fsPath(root), FsPath(archive), pool), 1);
    return readBytes(archive);
  }
};

TEST_F(ZipThreadsTest, ManyThreadsWriteTheArchiveOneThreadWrites) {
  makeTree();
  // Large enough to be deflated on every thread at once, and data that does so.
  const std::string large = notes(9u << 19, 11);
  writeBytes(root / "fonts" / "notes.txt", large);
  {
    WorkPool helpers(4);
    std::uint32_t crc = 0;
    EXPECT_EQ(deflating::deflateParallel(
                  large.size(),
                  [&](std::uint64_t at, std::uint8_t* to, std::size_t n) {
                    std::memcpy(to, large.data() + at, n);
                    return true;
                  },
                  [](const std::uint8_t*, std::size_t) { return true; }, 4,
                  [&](std::function<void()> task) { helpers.submit(std::move(task)); }, crc),
              deflating::ParallelResult::Done);
  }
  const std::string one = written(nullptr, "one.zip");
  const ParsedArchive sequential = parseArchive(one);
  ASSERT_EQ(sequential.error, "");
  ASSERT_GT(sequential.locals.size(), 250u);
  // Each entry is zlib's stream, whichever parser made it: pictures that do
  // not shrink go to our own.
  for (const LocalRecord& l : sequential.locals)
    if (l.method == 8) {
      SCOPED_TRACE(l.name);
      EXPECT_TRUE(l.data == rawDeflate(readBytes(fs::path(root) / l.name), 8));
    }

  WorkPool single(1), many(8);
  // Room for a few entries at a time and a few open files: the big files are
  // streamed on their own and the walk waits for room again and again.
  WorkPool cramped(6, 400 * 1024, 3);
  const std::pair<const char*, WorkPool*> pools[] = {{"one worker", &single}, {"eight", &many}, {"cramped", &cramped}};
  for (const auto& [what, pool] : pools) {
    SCOPED_TRACE(what);
    const std::string bytes = written(pool, std::string(what) + ".zip");
    const ParsedArchive parallel = parseArchive(bytes);
    ASSERT_EQ(parallel.error, "");
    ASSERT_EQ(entryNames(parallel), entryNames(sequential));
    for (std::size_t i = 0; i < parallel.locals.size(); ++i) {
      SCOPED_TRACE(parallel.locals[i].name);
      EXPECT_EQ(parallel.locals[i].offset, sequential.locals[i].offset);
      EXPECT_EQ(parallel.locals[i].crc, sequential.locals[i].crc);
      EXPECT_EQ(parallel.locals[i].data, sequential.locals[i].data);
    }
    EXPECT_EQ(withoutTimes(bytes), withoutTimes(one));
  }
}

TEST_F(ZipThreadsTest, ManyArchivesShareOnePoolAtOnce) {
  makeTree();
  const std::string one = withoutTimes(written(nullptr, "one.zip"));
  WorkPool pool(4, 256 * 1024, 4);
  std::vector<std::thread> writers;
  std::vector<int> results(5, -2);
  for (int i = 0; i < 5; ++i)
    writers.emplace_back([&, i] {
      results[i] = compressPathOn(test::fsPath(root), FsPath(scratch / ("w" + std::to_string(i) + ".zip")), &pool);
    });
  for (std::thread& w : writers) w.join();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(results[i], 1);
    EXPECT_EQ(withoutTimes(readBytes(scratch / ("w" + std::to_string(i) + ".zip"))), one) << i;
  }
}

TEST_F(ZipThreadsTest, AFileThatCannotBeReadFailsTheArchiveOnEveryPool) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  makeTree();
  writeBytes(root / "com.example.app3" / "secret.png", randomBytes(5000, 1));
  fs::permissions(root / "com.example.app3" / "secret.png", fs::perms::none);
  const std::string archive = scratch / "out.zip";
  writeBytes(archive, "earlier");
  WorkPool many(8), cramped(3, 64 * 1024, 2);
  for (WorkPool* pool : {static_cast<WorkPool*>(nullptr), &many, &cramped}) {
    EXPECT_EQ(compressPathOn(test::fsPath(root), FsPath(archive), pool), 0);
    EXPECT_EQ(readBytes(archive), "earlier");
  }
}

TEST_F(ZipThreadsTest, TheThreadCountComesFromTheEnvironmentOrTheCores) {
  test::ThreadCount threads("");
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::pair<const char*, unsigned> cases[] = {{"3", 3}, {"1", 1}, {"0", cores}, {"x", cores}, {"-2", cores}, {"", cores}};
  for (const auto& [value, expected] : cases) {
    threads.set(value);
    EXPECT_EQ(workThreads(), expected) << value;
  }
}

TEST_F(ZipThreadsTest, ManyThreadsExtractTheTreeOneThreadExtracts) {
  makeTree();
  const std::string ours = scratch / "ours.zip";
  ASSERT_EQ(compressPathOn(test::fsPath(root), FsPath(ours), nullptr), 1);
  // Another tool's shape: no folder entries, so the parents are made on the way.
  std::vector<EntrySpec> entries;
  for (int i = 0; i < 60; ++i)
    entries.push_back(fileEntry("d" + std::to_string(i % 7) + "/sub/f" + std::to_string(i), styleText(3000 + 500 * i, i)));
  const std::string theirs = scratch / "theirs.zip";
  writeBytes(theirs, buildArchive(entries));
  for (const std::string& archive : {ours, theirs}) {
    SCOPED_TRACE(archive);
    const fs::path one = scratch.path() / "one", many = scratch.path() / "many";
    fs::remove_all(one);
    fs::remove_all(many);
    const ExtractOutcome sequential = extractArchiveWith(FsPath(archive), test::fsPath(one), test::onThreads(1));
    const ExtractOutcome parallel = extractArchiveWith(FsPath(archive), test::fsPath(many), test::onThreads(8));
    EXPECT_EQ(sequential.end, ExtractEnd::Done);
    EXPECT_EQ(parallel.end, ExtractEnd::Done);
    EXPECT_GT(treeOf(one).size(), 60u);
    EXPECT_EQ(treeOf(many), treeOf(one));
  }
}

TEST_F(ZipThreadsTest, AFaultAmongManyEntriesEndsTheExtractionWhereOneThreadEnds) {
  auto entries = [](EntrySpec bad) {
    std::vector<EntrySpec> list;
    for (int i = 0; i < 40; ++i) list.push_back(fileEntry("a/f" + std::to_string(i), styleText(20000, i)));
    list.push_back(bad);
    for (int i = 0; i < 40; ++i) list.push_back(fileEntry("b/f" + std::to_string(i), styleText(20000, i)));
    return list;
  };
  EntrySpec wrongCrc = fileEntry("bad", styleText(5000, 1));
  wrongCrc.crc = 1;
  const EntrySpec climbing = fileEntry("../bad", "x", 0);
  const EntrySpec folderAsFile = fileEntry("bad/", "", 0);
  const std::tuple<const char*, EntrySpec, ExtractEnd> cases[] = {
      {"a wrong CRC-32", wrongCrc, ExtractEnd::DataError},
      {"a name climbing out", climbing, ExtractEnd::UnsafeName},
      {"a file named like a folder", folderAsFile, ExtractEnd::Unsupported},
  };
  for (const auto& [what, bad, end] : cases) {
    SCOPED_TRACE(what);
    const std::string archive = scratch / "faulty.zip";
    writeBytes(archive, buildArchive(entries(bad)));
    const fs::path one = scratch.path() / "one", many = scratch.path() / "many";
    fs::remove_all(one);
    fs::remove_all(many);
    const ExtractOutcome sequential = extractArchiveWith(FsPath(archive), test::fsPath(one), test::onThreads(1));
    const ExtractOutcome parallel = extractArchiveWith(FsPath(archive), test::fsPath(many), test::onThreads(8));
    EXPECT_EQ(sequential.end, end);
    EXPECT_EQ(parallel.end, end);
    EXPECT_EQ(parallel.entry, sequential.entry);
    EXPECT_EQ(treeOf(many), treeOf(one)) << "what comes after the fault is not left behind";
    EXPECT_FALSE(fs::exists(many / "b"));
  }
}

}  // namespace
}  // namespace quillora::test
