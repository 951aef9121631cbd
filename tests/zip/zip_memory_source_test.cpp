// An archive held in memory is read with the same checks as a file: the same
// trees, the same refusals, the same entry named, on one thread and on several.
#include <unistd.h>

#include <filesystem>
#include <random>

#include "support/path_text.h"
#include "zip/zip_reader.h"
#include "zip/zip_test_support.h"

namespace quillora::test {
namespace {

namespace fs = std::filesystem;

// Pairs a label for failure messages with the bytes of an archive. Sound, damaged and unsafe
// archives are mixed, since both ways of reading must agree on what they accept as well as on what
// they refuse.
std::vector<std::pair<std::string, std::string>> hostileArchives() {
  // Puts the entry under test between sound ones, so that the trees compared later also show how
  // far the extraction got: what was kept before it and whether after.txt was reached.
  auto around = [](EntrySpec middle) {
    return buildArchive(
        {fileEntry("before.txt", "b"), fileEntry("more.txt", noise(20000, 9)), middle, fileEntry("after.txt", "a")});
  };
  std::vector<std::pair<std::string, std::string>> cases = {
      {"a sound tree", buildArchive({folderEntry("d/"), fileEntry("d/x.txt", noise(40000, 1)),
                                     fileEntry("y.txt", "y", 0), fileEntry("e/f/z.txt", noise(30000, 2))})},
      {"nothing at all", std::string()},
      {"no end record", buildArchive({fileEntry("a.txt", "a"), fileEntry("b.txt", "b")}).substr(0, 60)},
      {"entries sharing one header", sharingOneHeader(300)},
  };
  // The length 11 keeps the NUL inside the last name: 6 bytes of "ok.txt", the NUL and 4 of
  // "evil". Without it the string would end as the ordinary name "ok.txt".
  for (const std::string& name : {std::string("../x.txt"), std::string("/abs.txt"), std::string("C:x.txt"),
                                  std::string("a/../../x.txt"), std::string("ok.txt\0evil", 11)})
    cases.push_back({"unsafe name " + name, around(fileEntry(name, "evil"))});
  EntrySpec link = fileEntry("link", "../../outside", 0);
  link.attributes = 0xA1FF0000;
  cases.push_back({"a link and a file through it", buildArchive({link, fileEntry("link/evil.txt", "evil")})});
  for (const CorruptEntry& corrupt : corruptEntries()) cases.push_back({corrupt.what, around(corrupt.entry)});
  EntrySpec method12 = fileEntry("x", "3", 0);
  method12.method = 12;
  method12.data = "BZh9";
  cases.push_back({"method 12", around(method12)});
  EntrySpec otherLocalName = fileEntry("x", "3");
  // As long as the central name, so only a comparison of the bytes can tell the two apart.
  otherLocalName.localName = "y";
  cases.push_back({"local name differs", around(otherLocalName)});
  cases.push_back({"data past the end", dataPastTheEnd()});
  // Data running into the next header once the local extra field counts.
  std::string padded = buildArchive({fileEntry("a.txt", "aaaa", 0), fileEntry("b.txt", "bbbb", 0)});
  // The local header now counts 40 bytes of extra field, so the 4 data bytes of a.txt are looked
  // for that much further on, beyond the start of b.txt's header.
  padded[28] = 40;
  cases.push_back({"data into the next header", padded});
  return cases;
}

// No outcome is written down per archive: what the file gives is the expected value for the same
// bytes in memory, at the same thread count.
TEST(ZipMemorySource, GivesTheTreesAndRefusalsOfTheFilePath) {
  ScratchFolder scratch;
  const fs::path archive = scratch.path() / "in.zip";
  for (const auto& [what, bytes] : hostileArchives()) {
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(what + ", " + std::to_string(threads) + " threads");
      // The two targets have parents of their own, and the trees are compared from those parents,
      // so a file written beside a target counts as a difference too.
      const fs::path fromFile = scratch.path() / "file" / "target";
      const fs::path fromMemory = scratch.path() / "memory" / "target";
      fs::remove_all(scratch.path() / "file");
      fs::remove_all(scratch.path() / "memory");
      fs::create_directories(fromFile.parent_path() / "outside");
      fs::create_directories(fromMemory.parent_path() / "outside");
      writeBytes(archive, bytes);
      const ExtractOutcome byFile = extractArchiveWith(test::fsPath(archive), test::fsPath(fromFile), test::onThreads(threads));
      const ExtractOutcome byMemory = extractArchiveWith(
          FsPath(), test::fsPath(fromMemory),
          test::inMemory(threads, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                                bytes.size())));
      EXPECT_EQ(byMemory.end, byFile.end);
      EXPECT_EQ(byMemory.entry, byFile.entry);
      EXPECT_EQ(treeOf(fromMemory.parent_path()), treeOf(fromFile.parent_path()));
    }
  }
  // This path lies outside both compared trees, so their comparison could not show it.
  EXPECT_FALSE(fs::exists("/abs.txt"));
  EXPECT_FALSE(fs::exists(scratch.path() / "x.txt"));
}

TEST(ZipMemorySource, AnArchiveInMemoryNeedsATargetAndGivesItsEntries) {
  ScratchFolder scratch;
  const std::string bytes = buildArchive({fileEntry("a/b.txt", noise(5000, 4)), fileEntry("c.txt", "c", 0)});
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The bytes are sound here, so the refusal comes from the empty target alone.
  EXPECT_EQ(extractArchiveWith(FsPath(), FsPath(), test::inMemory(1, std::span<const std::uint8_t>(data, bytes.size()))).end,
            ExtractEnd::BadArgument);
  EXPECT_EQ(
      extractArchiveWith(FsPath(), test::fsPath(scratch.path() / "t"), test::inMemory(1, std::span<const std::uint8_t>())).end,
      ExtractEnd::NotArchive);
  // A plain file stands where the target's parent folder would have to be, so the target cannot be
  // made.
  writeBytes(scratch.path() / "file", "");
  EXPECT_EQ(extractArchiveWith(FsPath(), test::fsPath(scratch.path() / "file" / "t"),
                               test::inMemory(1, std::span<const std::uint8_t>(data, bytes.size())))
                .end,
            ExtractEnd::NoTarget);
  ASSERT_EQ(extractArchiveWith(FsPath(), test::fsPath(scratch.path() / "t"),
                               test::inMemory(2, std::span<const std::uint8_t>(data, bytes.size())))
                .end,
            ExtractEnd::Done);
  EXPECT_EQ(readBytes(scratch.path() / "t" / "c.txt"), "c");
  EXPECT_EQ(fs::file_size(scratch.path() / "t" / "a" / "b.txt"), 5000u);
}

}  // namespace
}  // namespace quillora::test
