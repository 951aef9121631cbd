#pragma once
// What the package tests need of archives without trusting the code under test:
// building small stored archives byte by byte (with whatever attributes other
// tools write) and reading any archive's entries back, names and bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/zip_bytes.h"

namespace quillora::test {

struct BuiltEntry {
  std::string name;
  std::string data;
  std::uint32_t attributes = 0x81800020;  // 0x41C00010 for a folder as we write it
};

inline void putLe(std::string& out, std::uint32_t value, int bytes) {
  if (bytes == 2) add16(out, value);
  else add32(out, value);
}

// A stored archive with exactly the given entries, attributes and order.
inline std::string buildStoredZip(const std::vector<BuiltEntry>& entries) {
  std::string body, central;
  for (const BuiltEntry& e : entries) {
    const auto crc = crcOf(e.data);
    const auto offset = static_cast<std::uint32_t>(body.size());
    const auto size = static_cast<std::uint32_t>(e.data.size());
    const auto nameLength = static_cast<std::uint32_t>(e.name.size());
    putLe(body, 0x04034B50, 4);
    putLe(body, 10, 2);
    putLe(body, 0, 2);
    putLe(body, 0, 2);
    putLe(body, 0x5A21, 4);  // a fixed date and time in 2025
    putLe(body, crc, 4);
    putLe(body, size, 4);
    putLe(body, size, 4);
    putLe(body, nameLength, 2);
    putLe(body, 0, 2);
    body += e.name + e.data;
    putLe(central, 0x02014B50, 4);
    putLe(central, 0x031E, 2);
    putLe(central, 10, 2);
    putLe(central, 0, 2);
    putLe(central, 0, 2);
    putLe(central, 0x5A21, 4);
    putLe(central, crc, 4);
    putLe(central, size, 4);
    putLe(central, size, 4);
    putLe(central, nameLength, 2);
    putLe(central, 0, 2);
    putLe(central, 0, 2);
    putLe(central, 0, 2);
    putLe(central, 0, 2);
    putLe(central, e.attributes, 4);
    putLe(central, offset, 4);
    central += e.name;
  }
  std::string archive = body + central;
  putLe(archive, 0x06054B50, 4);
  putLe(archive, 0, 4);
  putLe(archive, static_cast<std::uint32_t>(entries.size()), 2);
  putLe(archive, static_cast<std::uint32_t>(entries.size()), 2);
  putLe(archive, static_cast<std::uint32_t>(central.size()), 4);
  putLe(archive, static_cast<std::uint32_t>(body.size()), 4);
  putLe(archive, 0, 2);
  return archive;
}

struct ReadEntry {
  std::string data;
  std::uint16_t method = 0;
};

inline std::uint32_t getLe(const std::string& s, std::size_t at, int bytes) {
  return bytes == 2 ? le16(s, at) : le32(s, at);
}

inline std::string inflateRaw(const std::string& in, std::size_t expected) {
  const std::optional<std::string> out = rawInflate(in);
  EXPECT_TRUE(out.has_value()) << "not one whole raw deflate stream";
  EXPECT_EQ(out ? out->size() : 0, expected);
  return out.value_or(std::string());
}

// Every entry of an archive held in memory, by name, from its central directory.
inline std::map<std::string, ReadEntry> zipEntries(const std::string& archive) {
  std::map<std::string, ReadEntry> entries;
  const std::size_t end = archive.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos || archive.size() < 22) {
    ADD_FAILURE() << "no end record";
    return entries;
  }
  const std::uint32_t count = getLe(archive, end + 10, 2);
  std::size_t at = getLe(archive, end + 16, 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(getLe(archive, at, 4), 0x02014B50u);
    const auto method = static_cast<std::uint16_t>(getLe(archive, at + 10, 2));
    const std::uint32_t crc = getLe(archive, at + 16, 4);
    const std::uint32_t packed = getLe(archive, at + 20, 4);
    const std::uint32_t size = getLe(archive, at + 24, 4);
    const std::uint32_t nameLength = getLe(archive, at + 28, 2);
    const std::uint32_t extraLength = getLe(archive, at + 30, 2);
    const std::uint32_t commentLength = getLe(archive, at + 32, 2);
    const std::uint32_t local = getLe(archive, at + 42, 4);
    const std::string name = archive.substr(at + 46, nameLength);
    const std::size_t data = local + 30 + getLe(archive, local + 26, 2) + getLe(archive, local + 28, 2);
    const std::string raw = archive.substr(data, packed);
    ReadEntry entry{method == 8 ? inflateRaw(raw, size) : raw, method};
    EXPECT_EQ(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                               static_cast<uInt>(entry.data.size()))),
              crc)
        << name;
    entries[name] = entry;
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

inline std::map<std::string, ReadEntry> zipFileEntries(const std::filesystem::path& archive) {
  return zipEntries(readBytes(archive));
}

// The names of a tree, folders with a trailing "/", mapped to file contents.
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  if (!std::filesystem::is_directory(root)) return tree;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::end(it); ++it) {
    const std::string relative = std::filesystem::relative(it->path(), root).string();
    if (it->is_symlink()) tree[relative + "@"] = "";
    else if (it->is_directory()) tree[relative + "/"] = "";
    else tree[relative] = readBytes(it->path());
  }
  return tree;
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

namespace quillora::test {

using Tree = std::map<std::string, std::string>;

// Writes a tree given as by treeOf: names ending in "/" are folders.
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

}  // namespace quillora::test
