/*
 * Walks a raw deflate stream through a 64-bit bit buffer and reports what it finds without
 * producing the bytes. next() drives it: outside a block it has startBlock() read the header and
 * fill the two code tables, and inside a coded block each call looks up one literal, match or end
 * mark. Input past the end reads as zero bits, so headers and coded steps compare the bit position
 * with the size before they count as read. An error sticks until seek() clears it.
 */
#include "zip/deflate_symbols.h"

#include <cstring>

namespace quillora::deflating {

namespace {

// Indexed by symbol - 257, the extra bits being added to the base: symbol 266 is index 9, base 13
// with one extra bit, so length 13 or 14.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                             33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic header sends these lengths; those it leaves off at the tail stay 0,
// meaning unused.
constexpr std::uint8_t kLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace

// Gives out canonical codes, shorter lengths first and symbols in order within a length. Lengths
// 2, 1, 2 give the codes 10, 0 and 11.
bool SymbolReader::build(const std::uint8_t* lengths, unsigned count, std::uint16_t* table, unsigned tableBits) {
  unsigned perLength[16] = {};
  for (unsigned i = 0; i < count; ++i) ++perLength[lengths[i]];
  perLength[0] = 0;
  int left = 1;
  // Counts the codes still free at each length. Some may stay free at the end: their table slots
  // remain 0, which the lookups refuse.
  for (unsigned len = 1; len <= 15; ++len) {
    left = left * 2 - static_cast<int>(perLength[len]);
    if (left < 0) return false;  // more codes than the lengths allow
  }
  unsigned nextCode[16] = {};
  for (unsigned len = 1, code = 0; len <= 15; ++len) {
    code = (code + perLength[len - 1]) << 1;
    nextCode[len] = code;
  }
  std::memset(table, 0, sizeof(std::uint16_t) << tableBits);
  for (unsigned symbol = 0; symbol < count; ++symbol) {
    const unsigned len = lengths[symbol];
    if (len == 0) continue;
    if (len > tableBits) return false;
    unsigned code = nextCode[len]++, reversed = 0;
    // Codes arrive top bit first but the buffer is indexed from its lowest bit, so code 10 is
    // stored at 01.
    for (unsigned b = 0; b < len; ++b, code >>= 1) reversed = (reversed << 1) | (code & 1);
    const std::uint16_t entry = static_cast<std::uint16_t>(symbol << 4 | len);
    // The bits above the code belong to what follows, so each value of them must lead to the same
    // entry.
    for (unsigned at = reversed; at < (1u << tableBits); at += 1u << len) table[at] = entry;
  }
  return true;
}

// Needs a refill beforehand; a code that is not there takes no bits.
int SymbolReader::decode(const std::uint16_t* table) {
  const std::uint16_t entry = table[bits_ & ((1u << kTableBits) - 1)];
  if (entry == 0) return -1;
  take(entry & 15);
  return entry >> 4;
}

bool SymbolReader::readTrees() {
  refill();
  const unsigned literalCount = take(5) + 257, distanceCount = take(5) + 1, lengthCount = take(4) + 4;
  if (literalCount > 286 || distanceCount > 30) return false;
  std::uint8_t lengths[320] = {};
  for (unsigned i = 0; i < lengthCount; ++i) {
    refill();
    lengths[kLengthOrder[i]] = static_cast<std::uint8_t>(take(3));
  }
  std::uint16_t lengthTable[1u << 7];
  if (!build(lengths, 19, lengthTable, 7)) return false;
  std::uint8_t codes[320] = {};
  // Literal and distance lengths form one sequence, since a repeat may run from the first set into
  // the second.
  for (unsigned i = 0; i < literalCount + distanceCount;) {
    refill();
    const std::uint16_t entry = lengthTable[bits_ & 127];
    if (entry == 0) return false;
    take(entry & 15);
    const unsigned symbol = entry >> 4;
    unsigned repeat = 1, value = symbol;
    if (symbol == 16) {
      if (i == 0) return false;
      value = codes[i - 1];
      repeat = 3 + take(2);
    } else if (symbol == 17) {
      value = 0;
      repeat = 3 + take(3);
    } else if (symbol == 18) {
      value = 0;
      repeat = 11 + take(7);
    }
    if (i + repeat > literalCount + distanceCount) return false;
    while (repeat--) codes[i++] = static_cast<std::uint8_t>(value);
  }
  if (codes[256] == 0) return false;  // a block with no end
  return build(codes, literalCount, literals_, kTableBits) &&
         build(codes + literalCount, distanceCount, distances_, kTableBits);
}

SymbolReader::Step SymbolReader::startBlock() {
  refill();
  blockStart_ = bitPosition();
  last_ = take(1) != 0;
  type_ = take(2);
  if (type_ == 0) {
    // next_ counts whole bytes, so have_ modulo 8 is what remains of the current one: with 53 bits
    // left, 5 are dropped.
    take(have_ & 7);  // to the byte
    const unsigned length = take(16), check = take(16);
    if ((length ^ check) != 0xFFFF) return Step::Error;
    storedOffset_ = static_cast<std::size_t>(bitPosition() / 8);
    storedLength_ = length;
    if (storedOffset_ + length > size_) return Step::Error;
    // The buffer may have read into or beyond the stored bytes. Emptying it here puts
    // bitPosition() at the block's end, ready for BlockEnd.
    next_ = storedOffset_ + length;
    bits_ = 0;
    have_ = 0;
  } else if (type_ == 1) {
    std::uint8_t lengths[288 + 32];
    std::memset(lengths, 8, 144);
    std::memset(lengths + 144, 9, 112);
    std::memset(lengths + 256, 7, 24);
    std::memset(lengths + 280, 8, 8);
    std::memset(lengths + 288, 5, 32);
    // Both sets use up their codes exactly, so neither build can fail.
    build(lengths, 288, literals_, kTableBits);
    build(lengths + 288, 32, distances_, kTableBits);
  } else if (type_ == 2) {
    if (!readTrees()) return Step::Error;
  } else {
    return Step::Error;
  }
  if (overran()) return Step::Error;
  inBlock_ = true;
  return Step::BlockStart;
}

// Bit 83 means byte 10 with 3 bits dropped. The tables are not restored, so the bit must be a
// block's start.
void SymbolReader::seek(std::uint64_t bit) {
  next_ = static_cast<std::size_t>(bit / 8);
  bits_ = 0;
  have_ = 0;
  refill();
  take(static_cast<unsigned>(bit % 8));
  inBlock_ = last_ = ended_ = done_ = failed_ = false;
}

SymbolReader::Step SymbolReader::next() {
  if (failed_) return Step::Error;
  if (done_) return Step::End;
  Step step;
  if (!inBlock_) {
    step = ended_ ? Step::End : startBlock();
    if (step == Step::End) done_ = true;
  } else if (type_ == 0) {
    inBlock_ = false;
    ended_ = last_;
    step = Step::BlockEnd;
  } else {
    // One refill serves a whole match: at most 15 + 5 + 15 + 13 = 48 bits, and it leaves at least
    // 56.
    refill();
    const int symbol = decode(literals_);
    if (symbol < 0) {
      step = Step::Error;
    } else if (symbol < 256) {
      literal_ = static_cast<unsigned>(symbol);
      length_ = 1;
      distance_ = 0;
      step = Step::Literal;
    } else if (symbol == 256) {
      inBlock_ = false;
      ended_ = last_;
      step = Step::BlockEnd;
    } else if (symbol - 257 >= 29) {
      // The fixed code also has symbols 286 and 287, which stand for no length; distance codes 30
      // and 31 are refused likewise below.
      step = Step::Error;
    } else {
      const unsigned index = static_cast<unsigned>(symbol - 257);
      length_ = kLengthBase[index] + take(kLengthExtra[index]);
      const int code = decode(distances_);
      if (code < 0 || code >= 30) {
        step = Step::Error;
      } else {
        distance_ = kDistanceBase[code] + take(kDistanceExtra[code]);
        step = Step::Match;
      }
    }
    if (step != Step::Error && overran()) step = Step::Error;
  }
  if (step == Step::Error) failed_ = true;
  return step;
}

}  // namespace quillora::deflating
