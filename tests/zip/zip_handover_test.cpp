// Root entries that are archives themselves, handed over in memory: only lone
// root archives within the limits go, with the bytes the file would have held,
// and everything else, outcomes included, is what the file path gives.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>

#include "support/path_text.h"
#include "zip/zip_reader.h"
#include "zip/zip_test_support.h"

namespace quillora::test {
namespace {

namespace fs = std::filesystem;

std::string inner(const std::string& tag, std::size_t size = 100) {
  return buildArchive({fileEntry("theme_values.xml", "<" + tag + "/>"), fileEntry("res/a.png", randomBytes(size, 7))});
}

// What one extraction with a handover did: the names taken, and the tree, in
// which each taken archive's folder holds its bytes as "bytes".
struct Handing {
  RootArchiveHandover options;
  std::mutex mutex;
  std::set<std::string> taken;
  std::set<std::string> refuse;  // declined after the folder was made
  fs::path target;
  std::atomic<std::uint64_t> inFlight{0}, mostInFlight{0};

  explicit Handing(const fs::path& at) : target(at) {
    options.largest = 64 << 10;
    options.mayTake = [](const FsPath& name) { return name != "kept.zip"; };
    options.take = [this](const FsPath& name, const std::vector<std::uint8_t>& bytes) {
      const std::uint64_t now = inFlight += bytes.size();
      std::uint64_t most = mostInFlight.load();
      while (now > most && !mostInFlight.compare_exchange_weak(most, now)) {
      }
      EXPECT_TRUE(fs::is_directory(target / name.bytes())) << name;
      bool keep;
      {
        std::lock_guard lock(mutex);
        keep = !refuse.count(name.bytes());
        if (keep) taken.insert(name.bytes());
      }
      if (keep) writeBytes(target / name.bytes() / "bytes", std::string(bytes.begin(), bytes.end()));
      inFlight -= bytes.size();
      return keep;
    };
  }
};

// The file path's tree with each taken archive turned into its folder; one
// taken past the entry that ended the extraction is not there, as in the file path.
Tree handedOver(Tree tree, const std::set<std::string>& taken) {
  for (const std::string& name : taken) {
    const auto found = tree.find(name);
    if (found == tree.end()) continue;
    const std::string bytes = found->second;
    tree.erase(found);
    tree[name + "/"] = "";
    tree[name + "/bytes"] = bytes;
  }
  return tree;
}

TEST(ZipHandover, OnlyLoneRootArchivesWithinTheLimitsAreHandedOver) {
  ScratchFolder scratch;
  EntrySpec described = fileEntry("described", inner("d"), 0);
  described.descriptor = true;
  EntrySpec duplicate = fileEntry("dup", inner("second"));
  const std::vector<EntrySpec> entries = {
      fileEntry("deflated", inner("a")),
      described,
      fileEntry("big", inner("b", 80 << 10), 0),       // past the largest size
      fileEntry("dup", inner("first")), duplicate,       // a name twice: the second wins, as files
      fileEntry("kept.zip", inner("k")),                 // a name the caller does not take
      fileEntry("notes.txt", std::string(200, 'n')),
      fileEntry("d/nested.zip", inner("n")),             // not at the root
      fileEntry("tiny", "PK\x03", 0),
      fileEntry("shares", inner("s")), fileEntry("shares/x.txt", "x"),  // meets a folder of the same name
  };
  const std::string bytes = buildArchive(entries);
  const fs::path archive = scratch.path() / "in.zip";
  writeBytes(archive, bytes);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const fs::path byFile = scratch.path() / ("file" + std::to_string(threads));
    const fs::path handing = scratch.path() / ("handing" + std::to_string(threads));
    const ExtractOutcome plain = extractArchiveWith(test::fsPath(archive), test::fsPath(byFile), test::onThreads(threads));
    Handing h(handing);
    const ExtractOutcome outcome =
        extractArchiveWith(test::fsPath(archive), test::fsPath(handing), test::onThreads(threads, &h.options));
    EXPECT_EQ(outcome.end, plain.end);
    EXPECT_EQ(outcome.entry, plain.entry);
    EXPECT_EQ(h.taken, (std::set<std::string>{"deflated", "described"}));
    EXPECT_EQ(treeOf(handing), handedOver(treeOf(byFile), h.taken));
    EXPECT_EQ(readBytes(handing / "described/bytes"), inner("d"));
  }
}

// Where the extraction ends early, or the caller declines, the tree and the
// outcome are the file path's; a damaged archive is never handed over.
TEST(ZipHandover, EndingsAndDeclinesLeaveWhatTheFilePathLeaves) {
  ScratchFolder scratch;
  EntrySpec wrongCrc = fileEntry("damaged", inner("w"));
  wrongCrc.crc = 1;
  EntrySpec cutShort = fileEntry("cut", inner("c"));
  cutShort.data = rawDeflate(cutShort.content).substr(0, 40);
  struct Case {
    const char* what;
    std::vector<EntrySpec> entries;
    std::set<std::string> refuse;
  };
  const std::vector<Case> cases = {
      {"a damaged archive",
       {fileEntry("a.txt", "a"), wrongCrc, fileEntry("b.txt", "b"), fileEntry("after", inner("x"))},
       {}},
      {"a stream cut short", {cutShort, fileEntry("later", inner("l"))}, {}},
      {"an unsafe name after one taken",
       {fileEntry("first", inner("f")), fileEntry("b.txt", "b"), fileEntry("../x", "x")},
       {}},
      {"taken ones after an unsafe name",
       {fileEntry("a.txt", "a"), fileEntry("../x", "x"), fileEntry("one", inner("1")), fileEntry("two", inner("2"))},
       {}},
      {"declined", {fileEntry("no", inner("no")), fileEntry("yes", inner("yes"))}, {"no"}},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
      const fs::path archive = scratch.path() / "in.zip";
      writeBytes(archive, buildArchive(c.entries));
      const fs::path byFile = scratch.path() / "file";
      const fs::path handing = scratch.path() / "handing";
      fs::remove_all(byFile);
      fs::remove_all(handing);
      const ExtractOutcome plain = extractArchiveWith(test::fsPath(archive), test::fsPath(byFile), test::onThreads(threads));
      Handing h(handing);
      h.refuse = c.refuse;
      const ExtractOutcome outcome =
          extractArchiveWith(test::fsPath(archive), test::fsPath(handing), test::onThreads(threads, &h.options));
      EXPECT_EQ(outcome.end, plain.end);
      EXPECT_EQ(outcome.entry, plain.entry);
      EXPECT_EQ(treeOf(handing), handedOver(treeOf(byFile), h.taken));
      EXPECT_FALSE(h.taken.count("damaged") || h.taken.count("cut"));
    }
  }
}

// Many archives on many threads: never more bytes handed over at once than the
// budget allows, and each archive either taken or written whole.
TEST(ZipHandover, TheBudgetBoundsTheBytesHeldAtOnce) {
  ScratchFolder scratch;
  std::vector<EntrySpec> entries;
  for (int i = 0; i < 24; ++i)
    entries.push_back(fileEntry("c" + std::to_string(i), inner(std::to_string(i), 20 << 10)));
  const fs::path archive = scratch.path() / "in.zip";
  writeBytes(archive, buildArchive(entries));
  const fs::path byFile = scratch.path() / "file";
  ASSERT_EQ(extractArchiveWith(test::fsPath(archive), test::fsPath(byFile), test::onThreads(1)).end, ExtractEnd::Done);
  Handing h(scratch.path() / "handing");
  h.options.budget = 50 << 10;  // two at a time
  ASSERT_EQ(extractArchiveWith(test::fsPath(archive), test::fsPath(h.target), test::onThreads(8, &h.options)).end,
            ExtractEnd::Done);
  EXPECT_LE(h.mostInFlight.load(), h.options.budget);
  EXPECT_FALSE(h.taken.empty());
  EXPECT_EQ(treeOf(h.target), handedOver(treeOf(byFile), h.taken));
}

}  // namespace
}  // namespace quillora::test
