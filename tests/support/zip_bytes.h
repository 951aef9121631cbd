#pragma once
// The byte-level jobs every archive test needs, done once: little-endian
// fields, the CRC-32, and raw deflate streams both ways.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quillora::test {

std::uint16_t le16(const std::string& b, std::size_t at);
std::uint32_t le32(const std::string& b, std::size_t at);
void add16(std::string& b, std::uint32_t v);
void add32(std::string& b, std::uint32_t v);

std::uint32_t crcOf(const std::string& data);
std::string rawDeflate(const std::string& data, int level = 8);
// Nothing when the data is not exactly one whole raw deflate stream.
std::optional<std::string> rawInflate(const std::string& data);

}  // namespace quillora::test
