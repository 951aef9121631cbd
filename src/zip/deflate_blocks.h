#pragma once
// Writes deflate blocks from their symbols, making the choices our archive
// streams' encoder makes (level 8, memory level 8, default strategy): the same
// Huffman codes, the same stored, fixed or dynamic block, bit for bit. The
// parallel deflate parses with zlib once and writes the blocks with this.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillora::deflating {

// A literal byte (below 256), or a match of 3 to 258 bytes at a distance of
// 1 to 32768 (distance << 8 | length - 3).
using Symbol = std::uint32_t;

constexpr Symbol literalSymbol(unsigned byte) { return byte; }
constexpr Symbol matchSymbol(unsigned length, unsigned distance) { return distance << 8 | (length - 3); }
constexpr bool isLiteral(Symbol s) { return s < 256; }
constexpr unsigned symbolLength(Symbol s) { return isLiteral(s) ? 1 : (s & 255) + 3; }

// Bits laid least significant first, into bytes.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  ~BitWriter() { align(); }
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;

  // Up to 32 bits.
  void put(std::uint32_t value, unsigned count) {
    bits_ |= std::uint64_t{value} << count_;
    count_ += count;
    if (count_ >= 32) {
      const std::size_t at = out_.size();
      out_.resize(at + 4);
      for (unsigned i = 0; i < 4; ++i) out_[at + i] = static_cast<std::uint8_t>(bits_ >> (8 * i));
      bits_ >>= 32;
      count_ -= 32;
    }
  }
  // Pads with zeros to the next byte; the bytes written so far are all in `out`.
  void align() {
    while (count_ > 0) {
      out_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ = count_ > 8 ? count_ - 8 : 0;
    }
    bits_ = 0;
  }
  // Bytes after align().
  void bytes(const std::uint8_t* data, std::size_t n) { out_.insert(out_.end(), data, data + n); }
  std::uint64_t bitPosition() const { return std::uint64_t{out_.size()} * 8 + count_; }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
};

enum class BlockType { Stored = 0, Fixed = 1, Dynamic = 2 };

// Writes a block of `count` symbols covering `span` input bytes as the
// encoder does. Where it would store the block, nothing is written and Stored
// comes back, for the caller to store the bytes with writeStoredBlock; with
// `storable` false (the encoder no longer holds them) it never stores.
BlockType writeBlock(const Symbol* symbols, std::size_t count, std::size_t span, bool last, bool storable,
                     BitWriter& out);

// A stored block: its header, padding to the byte, length, and the bytes.
void writeStoredBlock(const std::uint8_t* data, std::size_t n, bool last, BitWriter& out);

}  // namespace quillora::deflating
