#pragma once
// Helpers for the archive tests, one of each, knowing nothing of the code under
// test: a strict reader of archives in the form we write, a builder of hand-made
// (and hostile) archives, and snapshots of folder trees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/zip_bytes.h"
#include "zip/zip_reader.h"

namespace quillora::test {

// Options of the reader's one entry point as the tests use them.
inline ExtractOptions onThreads(unsigned threads, const RootArchiveHandover* handover = nullptr) {
  ExtractOptions options;
  options.threads = threads;
  options.handover = handover;
  return options;
}
inline ExtractOptions inMemory(unsigned threads, std::span<const std::uint8_t> bytes) {
  ExtractOptions options = onThreads(threads);
  options.inMemory = bytes;
  return options;
}

// Names on disk are UTF-8, while texts ("..."_text) are system-code-page bytes.
inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Incompressible bytes, the same for the same seed.
inline std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(generator());
  return s;
}

// --- A strict reader of archives in the form we write -----------------------

struct LocalRecord {
  std::size_t offset = 0;
  std::uint16_t version = 0, flags = 0, method = 0, time = 0, date = 0;
  std::uint32_t crc = 0, compressedSize = 0, size = 0;
  std::string name, extra, data;
};

struct CentralRecord {
  std::uint16_t madeBy = 0, version = 0, flags = 0, method = 0, time = 0, date = 0;
  std::uint32_t crc = 0, compressedSize = 0, size = 0;
  std::string name, extra;
  std::uint16_t commentLength = 0, disk = 0, internal = 0;
  std::uint32_t external = 0, localOffset = 0;
};

struct ParsedArchive {
  std::vector<LocalRecord> locals;
  std::vector<CentralRecord> centrals;
  std::uint16_t disk = 0, directoryDisk = 0, entriesHere = 0, entriesTotal = 0, commentLength = 0;
  std::uint32_t directorySize = 0, directoryOffset = 0;
  std::string error;  // empty when the archive is exactly: entries, directory, end record
};

// Reads front to back: the local entries with their data (sizes taken from the
// local header, so data descriptors are not expected), then the central
// directory, then an end record that must close the file.
inline ParsedArchive parseArchive(const std::string& b) {
  ParsedArchive a;
  std::size_t at = 0;
  auto fail = [&](const std::string& why) {
    a.error = why + " at " + std::to_string(at);
    return a;
  };
  while (at + 4 <= b.size() && le32(b, at) == 0x04034B50) {
    if (at + 30 > b.size()) return fail("short local header");
    LocalRecord l;
    l.offset = at;
    l.version = le16(b, at + 4);
    l.flags = le16(b, at + 6);
    l.method = le16(b, at + 8);
    l.time = le16(b, at + 10);
    l.date = le16(b, at + 12);
    l.crc = le32(b, at + 14);
    l.compressedSize = le32(b, at + 18);
    l.size = le32(b, at + 22);
    std::size_t n = le16(b, at + 26), m = le16(b, at + 28);
    if (at + 30 + n + m + l.compressedSize > b.size()) return fail("local entry past the end");
    l.name = b.substr(at + 30, n);
    l.extra = b.substr(at + 30 + n, m);
    l.data = b.substr(at + 30 + n + m, l.compressedSize);
    at += 30 + n + m + l.compressedSize;
    a.locals.push_back(std::move(l));
  }
  std::size_t directoryStart = at;
  while (at + 4 <= b.size() && le32(b, at) == 0x02014B50) {
    if (at + 46 > b.size()) return fail("short central header");
    CentralRecord c;
    c.madeBy = le16(b, at + 4);
    c.version = le16(b, at + 6);
    c.flags = le16(b, at + 8);
    c.method = le16(b, at + 10);
    c.time = le16(b, at + 12);
    c.date = le16(b, at + 14);
    c.crc = le32(b, at + 16);
    c.compressedSize = le32(b, at + 20);
    c.size = le32(b, at + 24);
    std::size_t n = le16(b, at + 28), m = le16(b, at + 30);
    c.commentLength = le16(b, at + 32);
    c.disk = le16(b, at + 34);
    c.internal = le16(b, at + 36);
    c.external = le32(b, at + 38);
    c.localOffset = le32(b, at + 42);
    if (at + 46 + n + m + c.commentLength > b.size()) return fail("central header past the end");
    c.name = b.substr(at + 46, n);
    c.extra = b.substr(at + 46 + n, m);
    at += 46 + n + m + c.commentLength;
    a.centrals.push_back(std::move(c));
  }
  if (at + 22 > b.size() || le32(b, at) != 0x06054B50) return fail("no end record");
  a.disk = le16(b, at + 4);
  a.directoryDisk = le16(b, at + 6);
  a.entriesHere = le16(b, at + 8);
  a.entriesTotal = le16(b, at + 10);
  a.directorySize = le32(b, at + 12);
  a.directoryOffset = le32(b, at + 16);
  a.commentLength = le16(b, at + 20);
  if (a.directoryOffset != directoryStart) return fail("directory offset");
  if (a.directorySize != at - directoryStart) return fail("directory size");
  if (at + 22 + a.commentLength != b.size()) return fail("bytes after the end record");
  return a;
}

inline std::vector<std::string> entryNames(const ParsedArchive& a) {
  std::vector<std::string> names;
  for (const CentralRecord& c : a.centrals) names.push_back(c.name);
  return names;
}

// --- Entries by name ---------------------------------------------------------

struct ReadEntry {
  std::string data;  // inflated when the entry is deflated
  std::uint16_t method = 0;
};

// Every entry of an archive held in memory, by name, as the strict reader finds
// it; the data is checked against the CRC-32 the directory gives.
inline std::map<std::string, ReadEntry> zipEntries(const std::string& archive) {
  std::map<std::string, ReadEntry> entries;
  const ParsedArchive parsed = parseArchive(archive);
  if (!parsed.error.empty()) {
    ADD_FAILURE() << parsed.error;
    return entries;
  }
  for (const CentralRecord& c : parsed.centrals) {
    const LocalRecord* local = nullptr;
    for (const LocalRecord& l : parsed.locals)
      if (l.offset == c.localOffset) local = &l;
    if (!local) {
      ADD_FAILURE() << "no local entry for " << c.name;
      continue;
    }
    ReadEntry entry{local->data, c.method};
    if (c.method == 8) {
      const std::optional<std::string> out = rawInflate(local->data);
      EXPECT_TRUE(out.has_value()) << c.name << ": not one whole raw deflate stream";
      entry.data = out.value_or(std::string());
      EXPECT_EQ(entry.data.size(), c.size) << c.name;
    }
    EXPECT_EQ(crcOf(entry.data), c.crc) << c.name;
    entries[c.name] = entry;
  }
  return entries;
}

inline std::map<std::string, ReadEntry> zipFileEntries(const std::filesystem::path& archive) {
  return zipEntries(readBytes(archive));
}

// --- Hand-made archives ------------------------------------------------------

struct EntrySpec {
  std::string name{};
  std::string content{};                  // the uncompressed bytes
  std::uint32_t attributes = 0x81800020;  // 0x41C00010 for a folder as we write it
  std::uint16_t method = 0;               // 8 deflates the content
  std::uint16_t flags = 0;
  std::uint32_t dos = 0x3A8F5000;         // 2009-04-15 10:00:00
  std::string localExtra{};
  std::optional<std::string> data{};      // the bytes stored in place of the encoded content
  std::optional<std::uint32_t> crc{};     // a CRC-32 in place of the right one
  std::optional<std::uint32_t> size{};    // an uncompressed size in place of the right one
  std::optional<std::string> localName{};
  std::optional<std::uint16_t> localMethod{};
  std::optional<std::uint32_t> localCrc{};
  bool descriptor = false;                // sizes in a data descriptor, zero in the local header
};

// A file entry of these bytes, deflated unless another method is given.
inline EntrySpec fileEntry(const std::string& name, const std::string& content, std::uint16_t method = 8) {
  EntrySpec e;
  e.name = name;
  e.content = content;
  e.method = method;
  return e;
}

// A folder entry, with the attributes we write unless others are given.
inline EntrySpec folderEntry(const std::string& name, std::uint32_t attributes = 0x41C00010) {
  EntrySpec e;
  e.name = name;
  e.attributes = attributes;
  return e;
}

// Bytes that deflate somewhat but not to nothing, the same for the same seed.
inline std::string noise(std::size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(generator() % 7 == 0 ? generator() : 'a' + generator() % 3);
  return s;
}

struct EndSpec {
  std::uint16_t disk = 0, directoryDisk = 0;
  std::optional<std::uint16_t> entriesHere, entriesTotal;
  std::optional<std::uint32_t> directorySize, directoryOffset;
  std::string comment;
  std::string prefix;  // bytes before the first entry, as a self-extractor stub
};

inline std::string buildArchive(const std::vector<EntrySpec>& entries, const EndSpec& end = {}) {
  std::string out = end.prefix, directory;
  for (const EntrySpec& e : entries) {
    std::string data = e.data ? *e.data : e.method == 8 ? rawDeflate(e.content) : e.content;
    std::uint32_t crc = e.crc ? *e.crc : crcOf(e.content);
    std::uint32_t size = e.size ? *e.size : static_cast<std::uint32_t>(e.content.size());
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    std::uint16_t flags = static_cast<std::uint16_t>(e.flags | (e.descriptor ? 8 : 0));
    std::string localName = e.localName ? *e.localName : e.name;
    add32(out, 0x04034B50);
    add16(out, 20);
    add16(out, flags);
    add16(out, e.localMethod ? *e.localMethod : e.method);
    add32(out, e.dos);
    add32(out, e.descriptor ? 0 : e.localCrc ? *e.localCrc : crc);
    add32(out, e.descriptor ? 0 : static_cast<std::uint32_t>(data.size()));
    add32(out, e.descriptor ? 0 : size);
    add16(out, static_cast<std::uint32_t>(localName.size()));
    add16(out, static_cast<std::uint32_t>(e.localExtra.size()));
    out += localName + e.localExtra + data;
    if (e.descriptor) {
      add32(out, 0x08074B50);
      add32(out, crc);
      add32(out, static_cast<std::uint32_t>(data.size()));
      add32(out, size);
    }
    add32(directory, 0x02014B50);
    add16(directory, 0x0314);
    add16(directory, 20);
    add16(directory, flags);
    add16(directory, e.method);
    add32(directory, e.dos);
    add32(directory, crc);
    add32(directory, static_cast<std::uint32_t>(data.size()));
    add32(directory, size);
    add16(directory, static_cast<std::uint32_t>(e.name.size()));
    add16(directory, 0);
    add16(directory, 0);
    add16(directory, 0);
    add16(directory, 0);
    add32(directory, e.attributes);
    add32(directory, offset);
    directory += e.name;
  }
  std::uint32_t directoryOffset = static_cast<std::uint32_t>(out.size());
  out += directory;
  add32(out, 0x06054B50);
  add16(out, end.disk);
  add16(out, end.directoryDisk);
  add16(out, end.entriesHere ? *end.entriesHere : static_cast<std::uint32_t>(entries.size()));
  add16(out, end.entriesTotal ? *end.entriesTotal : static_cast<std::uint32_t>(entries.size()));
  add32(out, end.directorySize ? *end.directorySize : static_cast<std::uint32_t>(directory.size()));
  add32(out, end.directoryOffset ? *end.directoryOffset : directoryOffset);
  add16(out, static_cast<std::uint32_t>(end.comment.size()));
  out += end.comment;
  return out;
}

// One entry of 100,000 bytes whose central record is repeated `copies` times,
// every copy pointing at the one local header (the names differ, their length
// does not, so the local header agrees with each).
// Entries named "x" whose data or sizes are wrong, each with how the reader
// ends on it.
struct CorruptEntry {
  std::string what;
  EntrySpec entry;
  ExtractEnd end;
};

inline std::vector<CorruptEntry> corruptEntries() {
  EntrySpec wrongCrcStored = fileEntry("x", "data", 0);
  wrongCrcStored.crc = 1;
  EntrySpec wrongCrcDeflated = fileEntry("x", noise(30000, 1));
  wrongCrcDeflated.crc = 1;
  EntrySpec garbage = fileEntry("x", "data");
  garbage.data = std::string("\xff\xff\xff\xff", 4);
  EntrySpec cutShort = fileEntry("x", noise(30000, 2));
  cutShort.data = rawDeflate(cutShort.content).substr(0, 1000);
  EntrySpec longerThanSaid = fileEntry("x", noise(30000, 3));
  longerThanSaid.size = 100;
  EntrySpec shorterThanSaid = fileEntry("x", "short");
  shorterThanSaid.size = 6;
  EntrySpec storedSizesDiffer = fileEntry("x", "data", 0);
  storedSizesDiffer.size = 3;
  EntrySpec encrypted = fileEntry("x", "data", 0);
  encrypted.flags = 1;
  return {
      {"wrong CRC-32, stored", wrongCrcStored, ExtractEnd::DataError},
      {"wrong CRC-32, deflated", wrongCrcDeflated, ExtractEnd::DataError},
      {"not deflate data", garbage, ExtractEnd::DataError},
      {"deflate stream cut short", cutShort, ExtractEnd::SizeLies},
      {"inflates past its size", longerThanSaid, ExtractEnd::SizeLies},
      {"inflates short of its size", shorterThanSaid, ExtractEnd::SizeLies},
      {"stored sizes differ", storedSizesDiffer, ExtractEnd::SizeLies},
      {"encrypted", encrypted, ExtractEnd::Unsupported},
  };
}

// One stored entry whose sizes, local and central, run far past the archive's
// end, over the central directory on their way.
inline std::string dataPastTheEnd() {
  std::string bytes = buildArchive({fileEntry("x", "0123456789", 0)});
  const ParsedArchive parsed = parseArchive(bytes);
  for (std::size_t at : {parsed.locals[0].offset + 18, parsed.locals[0].offset + 22,
                         static_cast<std::size_t>(parsed.directoryOffset) + 20,
                         static_cast<std::size_t>(parsed.directoryOffset) + 24}) {
    bytes[at] = '\xF0';
    bytes[at + 1] = '\x0F';
  }
  return bytes;
}

inline std::string sharingOneHeader(std::size_t copies) {
  const std::string one = buildArchive({fileEntry("a.bin", std::string(100000, 'z'))});
  const std::size_t directoryAt = parseArchive(one).directoryOffset;
  const std::string central = one.substr(directoryAt, one.size() - 22 - directoryAt);
  std::string out = one.substr(0, directoryAt), directory;
  for (std::size_t i = 0; i < copies; ++i) {
    std::string copy = central;
    std::string name = "c" + std::to_string(i);
    name.resize(5, '_');
    copy.replace(46, 5, name);
    directory += copy;
  }
  out += directory;
  add32(out, 0x06054B50);
  add32(out, 0);
  add16(out, static_cast<std::uint32_t>(copies));
  add16(out, static_cast<std::uint32_t>(copies));
  add32(out, static_cast<std::uint32_t>(directory.size()));
  add32(out, static_cast<std::uint32_t>(directoryAt));
  add16(out, 0);
  return out;
}

// The local "UT" field with the given times, as an extra-field string.
inline std::string timestampField(std::uint8_t flags, const std::vector<std::uint32_t>& times) {
  std::string f;
  add16(f, 0x5455);
  add16(f, static_cast<std::uint32_t>(1 + 4 * times.size()));
  f += static_cast<char>(flags);
  for (std::uint32_t t : times) add32(f, t);
  return f;
}

// --- Folder trees ----------------------------------------------------------

// A tree by its paths, as a snapshot gives it and writeTree takes it: folders
// end in "/", links in "@" mapped to where they point, files map to their bytes.
using Tree = std::map<std::string, std::string>;

// Every entry below the root; links are not followed.
inline Tree treeOf(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  Tree tree;
  if (!fs::is_directory(fs::symlink_status(root))) return tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(root).string();
    if (it->is_symlink()) tree[name + "@"] = fs::read_symlink(it->path()).string();
    else if (it->is_directory()) tree[name + "/"] = "";
    else tree[name] = readBytes(it->path());
  }
  return tree;
}

inline void writeTree(const std::filesystem::path& root, const Tree& tree) {
  std::filesystem::create_directories(root);
  for (const auto& [name, data] : tree) {
    if (!name.empty() && name.back() == '/') std::filesystem::create_directories(root / name);
    else writeBytes(root / name, data);
  }
}

// The tree with every name put below a folder of the given name.
inline Tree below(const std::string& folder, const Tree& tree) {
  Tree moved{{folder + "/", ""}};
  for (const auto& [name, data] : tree) moved[folder + "/" + name] = data;
  return moved;
}

inline Tree merged(Tree a, const Tree& b) {
  for (const auto& [name, data] : b) a[name] = data;
  return a;
}

// Runs a command through the shell (tests only) and gives its exit code and output.
struct CommandResult {
  int exitCode = -1;
  std::string output;
};

inline CommandResult runCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline std::string shellQuoted(const std::string& path) {
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline bool haveProgram(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// A program folder as the program's start-up deploys it, with the link to the
// extractor tool, so that the fallback runs for real.
inline std::filesystem::path makeProgramFolder(const std::filesystem::path& program) {
  std::filesystem::create_directories(program);
  std::filesystem::create_symlink("/usr/bin/unzip", program / "unzip");
  return program;
}

// Info-ZIP's own test of an archive; true when it finds nothing wrong.
inline bool unzipTestPasses(const std::filesystem::path& archive) {
  const pid_t child = fork();
  if (child == 0) {
    execl("/usr/bin/unzip", "unzip", "-tqq", archive.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quillora::test
