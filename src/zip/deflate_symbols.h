#pragma once
// Reads a raw deflate stream symbol by symbol, without producing its bytes:
// what the parallel deflate needs to learn where the encoder's matches and
// blocks fall, and which bits hold each block.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillora::deflating {

class SymbolReader {
 public:
  enum class Step { BlockStart, Literal, Match, BlockEnd, End, Error };

  SymbolReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next step; after End or Error it stays there.
  Step next();
  // Goes on from the block that starts at that bit, as if it were the first.
  void seek(std::uint64_t bit);

  // Of the last Literal: its byte; of the last Match: its length (3 to 258) and distance.
  unsigned literal() const { return literal_; }
  unsigned length() const { return length_; }
  unsigned distance() const { return distance_; }
  // Of the current block: its type (0 stored, 1 fixed, 2 dynamic), whether it
  // is the last, the bit it starts at, and for a stored block where its bytes
  // lie in the stream.
  unsigned blockType() const { return type_; }
  bool lastBlock() const { return last_; }
  std::uint64_t blockStartBit() const { return blockStart_; }
  std::size_t storedOffset() const { return storedOffset_; }
  std::size_t storedLength() const { return storedLength_; }
  // Bits read so far: at BlockEnd, where the block ends.
  std::uint64_t bitPosition() const { return next_ * 8 - have_; }

 private:
  static constexpr unsigned kTableBits = 15;

  void refill() {
    if constexpr (std::endian::native == std::endian::little) {
      if (next_ + 8 <= size_) {
        // Bits above the count are the stream's next ones, so reading them
        // again later changes nothing.
        std::uint64_t word;
        std::memcpy(&word, data_ + next_, 8);
        bits_ |= word << have_;
        const unsigned bytes = (63 - have_) >> 3;
        next_ += bytes;
        have_ += bytes * 8;
        return;
      }
    }
    while (have_ <= 56) {
      const std::uint64_t byte = next_ < size_ ? data_[next_] : 0;
      ++next_;
      bits_ |= byte << have_;
      have_ += 8;
    }
  }
  unsigned take(unsigned n) {
    const unsigned v = static_cast<unsigned>(bits_ & ((std::uint64_t{1} << n) - 1));
    bits_ >>= n;
    have_ -= n;
    return v;
  }
  bool overran() const { return bitPosition() > std::uint64_t{size_} * 8; }
  Step startBlock();
  bool readTrees();
  // Decodes one symbol with a table built by build(); -1 for a code not in it.
  int decode(const std::uint16_t* table);
  static bool build(const std::uint8_t* lengths, unsigned count, std::uint16_t* table, unsigned tableBits);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  std::uint64_t bits_ = 0;
  unsigned have_ = 0;

  bool inBlock_ = false, last_ = false, ended_ = false, done_ = false, failed_ = false;
  unsigned type_ = 0, literal_ = 0, length_ = 0, distance_ = 0;
  std::uint64_t blockStart_ = 0;
  std::size_t storedOffset_ = 0, storedLength_ = 0;
  // Entries are symbol << 4 | code length; 0 marks a code that is not there.
  std::uint16_t literals_[1u << kTableBits];
  std::uint16_t distances_[1u << kTableBits];
};

}  // namespace quillora::deflating
