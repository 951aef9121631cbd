#pragma once
// Record layouts of the archives we write and read: little-endian fields at
// fixed offsets, kept here so that the writer and the reader share one truth.
#include <cstddef>
#include <cstdint>

namespace quillora::zip {

constexpr std::uint32_t localSignature = 0x04034B50;
constexpr std::uint32_t centralSignature = 0x02014B50;
constexpr std::uint32_t endSignature = 0x06054B50;

constexpr std::size_t localHeaderSize = 30;
constexpr std::size_t centralHeaderSize = 46;
constexpr std::size_t endRecordSize = 22;

constexpr std::uint16_t versionNeeded = 20;
constexpr std::uint16_t versionMadeBy = 0x0B17;
constexpr std::uint8_t hostUnix = 3;  // the upper byte of "version made by"

constexpr std::uint16_t methodStored = 0;
constexpr std::uint16_t methodDeflated = 8;

constexpr std::uint16_t flagEncrypted = 0x0001;
constexpr std::uint16_t flagLevelMaximum = 0x0002;  // bit 1 with method 8: levels 8 and 9
constexpr std::uint16_t flagDataDescriptor = 0x0008;
constexpr std::uint16_t flagUtf8Name = 0x0800;  // bit 11: the name is UTF-8, not code-page bytes

// The extended timestamp extra field ("UT").
constexpr std::uint16_t timestampId = 0x5455;
constexpr std::size_t localTimestampSize = 17;
constexpr std::size_t centralTimestampSize = 9;

constexpr std::uint32_t folderAttributes = 0x41C00010;
constexpr std::uint32_t attrReadOnly = 0x01;
constexpr std::uint32_t attrHidden = 0x02;
constexpr std::uint32_t attrFolder = 0x10;
constexpr std::uint32_t attrArchive = 0x20;
constexpr std::uint32_t unixRegularFile = 0x80000000;
constexpr std::uint32_t unixFolder = 0x40000000;
constexpr std::uint32_t unixOwnerRead = 0x01000000;
constexpr std::uint32_t unixOwnerWrite = 0x00800000;

constexpr std::size_t bufferSize = 16 * 1024;

// Limits of the format without its 64-bit extension.
constexpr std::uint64_t maxSize32 = 0xFFFFFFFFu;
constexpr std::size_t maxEntries = 0xFFFF;
constexpr std::size_t maxNameLength = 0xFFFF;

inline void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace quillora::zip
