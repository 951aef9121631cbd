/*
 * Blocks end at any bit, so each is shifted to start where the one before it ended. Whole bytes
 * gather in memory until flush() hands them to the writer, while a partial byte waits for the next
 * block. Blocks must come in stream order, with flush(true) after the last.
 */
#pragma once
// Lays the blocks that tasks wrote apart into the one stream they belong to.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zip/deflate_parallel.h"
#include "zip/deflate_replay.h"

namespace quillora::deflating {

// Lays bit strings end to end, least significant bit first.
class BitJoiner {
 public:
  explicit BitJoiner(const WriteOut& write) : write_(write) {}

  // No bit of value may be set at or above count. At most 7 bits stay held between calls, so a
  // count of 32 needs 39 of the 64.
  void put(std::uint32_t value, unsigned count) {
    bits_ |= std::uint64_t{value} << count_;
    count_ += count;
    while (count_ >= 8) {
      buffer_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void align() {
    if (count_ > 0) put(0, 8 - count_);
  }
  void bytes(const std::uint8_t* data, std::size_t n) {
    if (count_ == 0) {
      buffer_.insert(buffer_.end(), data, data + n);
      return;
    }
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
      put(static_cast<std::uint32_t>(data[i]) | static_cast<std::uint32_t>(data[i + 1]) << 8 |
              static_cast<std::uint32_t>(data[i + 2]) << 16 | static_cast<std::uint32_t>(data[i + 3]) << 24,
          32);
    for (; i < n; ++i) put(data[i], 8);
  }
  // From bit 5 to 20: three bits finish the first byte, one whole byte follows, then four bits of
  // the third.
  void bits(const std::uint8_t* data, std::uint64_t from, std::uint64_t to) {
    while (from < to && (from & 7) != 0) {
      const unsigned n = static_cast<unsigned>(std::min<std::uint64_t>(8 - (from & 7), to - from));
      put((data[from >> 3] >> (from & 7)) & ((1u << n) - 1), n);
      from += n;
    }
    const std::uint64_t whole = (to - from) >> 3;
    bytes(data + (from >> 3), static_cast<std::size_t>(whole));
    from += whole * 8;
    if (from < to) put(data[from >> 3] & ((1u << (to - from)) - 1), static_cast<unsigned>(to - from));
  }
  void block(const std::uint8_t* data, const LaidBlock& b) {
    if (!b.stored) {
      bits(data, b.startBit, b.endBit);
      return;
    }
    // Its header is padded to the byte of the whole stream, not of the segment's.
    put(b.last ? 1 : 0, 3);
    align();
    const std::uint32_t length = static_cast<std::uint32_t>(b.storedLength);
    // The length and its complement take 16 bits each; still aligned after them, bytes() copies
    // without shifting.
    put(length | (~length & 0xFFFF) << 16, 32);
    bytes(data + b.storedOffset, b.storedLength);
  }
  // Unless all is set, the partial byte stays held, as padding it would displace the next block.
  bool flush(bool all) {
    if (all) align();
    if (buffer_.empty() || (!all && buffer_.size() < (1u << 20))) return true;
    const bool ok = write_(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  // Held by reference, so the writer must outlive the joiner.
  const WriteOut& write_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
};

}  // namespace quillora::deflating
