#include "zip/deflate_blocks.h"

#include <algorithm>
#include <array>
#include <bit>

namespace quillora::deflating {

namespace {

constexpr unsigned kLiteralCodes = 286, kDistanceCodes = 30, kLengthCodes = 19, kEndOfBlock = 256;
// Room for every leaf and inner node of the largest tree.
constexpr unsigned kNodes = 2 * kLiteralCodes + 1;

constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Of each length code, the least length less 3.
constexpr std::uint8_t kLengthBase[29] = {0,  1,  2,  3,  4,  5,  6,   7,   8,   10,  12,  14,  16,  20, 24,
                                          28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t kCodeLengthExtra[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr std::uint8_t kCodeLengthOrder[kLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Length code (0 to 28) of each length less 3.
constexpr std::array<std::uint8_t, 256> kLengthCode = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned code = 0; code < 28; ++code)
    for (unsigned lc = kLengthBase[code]; lc < kLengthBase[code] + (1u << kLengthExtra[code]); ++lc)
      table[lc] = static_cast<std::uint8_t>(code);
  table[255] = 28;  // 258 has a code of its own, though 284's range would reach it
  return table;
}();

// Distance code of a distance less 1.
inline unsigned distanceCode(unsigned d) {
  if (d < 4) return d;
  const unsigned top = static_cast<unsigned>(std::bit_width(d)) - 1;
  return 2 * top + ((d >> (top - 1)) & 1);
}
inline unsigned distanceBase(unsigned code) {
  return code < 4 ? code : (2u | (code & 1)) << (code / 2 - 1);
}

struct Code {
  std::uint16_t bits = 0;  // reversed, to be written as they stand
  std::uint8_t length = 0;
};

// Canonical codes for the lengths of symbols 0..maxCode.
void assignCodes(const std::uint8_t* lengths, int maxCode, Code* codes) {
  unsigned perLength[16] = {}, next[16] = {};
  for (int n = 0; n <= maxCode; ++n) ++perLength[lengths[n]];
  perLength[0] = 0;
  for (unsigned len = 1, code = 0; len < 16; ++len) {
    code = (code + perLength[len - 1]) << 1;
    next[len] = code;
  }
  for (int n = 0; n <= maxCode; ++n) {
    const unsigned len = lengths[n];
    codes[n].length = static_cast<std::uint8_t>(len);
    if (len == 0) continue;
    unsigned code = next[len]++, reversed = 0;
    for (unsigned b = 0; b < len; ++b, code >>= 1) reversed = reversed << 1 | (code & 1);
    codes[n].bits = static_cast<std::uint16_t>(reversed);
  }
}

struct Fixed {
  std::uint8_t literalLengths[288], distanceLengths[kDistanceCodes];
  Code literals[288], distances[kDistanceCodes];
};

const Fixed& fixedCodes() {
  static const Fixed fixed = [] {
    Fixed f{};
    for (unsigned n = 0; n < 288; ++n) f.literalLengths[n] = n < 144 ? 8 : n < 256 ? 9 : n < 280 ? 7 : 8;
    std::fill(std::begin(f.distanceLengths), std::end(f.distanceLengths), std::uint8_t{5});
    assignCodes(f.literalLengths, 287, f.literals);
    assignCodes(f.distanceLengths, kDistanceCodes - 1, f.distances);
    return f;
  }();
  return fixed;
}

struct TreeKind {
  unsigned symbols, maxLength, extraFrom;
  const std::uint8_t* extra;           // extra bits of symbols from extraFrom on
  const std::uint8_t* fixedLengths;    // null for the code-length tree
};

const TreeKind kLiteralTree{kLiteralCodes, 15, 257, kLengthExtra, fixedCodes().literalLengths};
const TreeKind kDistanceTree{kDistanceCodes, 15, 0, kDistanceExtra, fixedCodes().distanceLengths};
const TreeKind kCodeLengthTree{kLengthCodes, 7, 0, kCodeLengthExtra, nullptr};

// Bits a block takes coded with its own trees and with the fixed ones, less
// the three of its header.
struct Cost {
  std::int64_t own = 0, fixed = 0;
};

// The encoder's code lengths for the counts in `freq`: a Huffman tree built
// with a heap that breaks ties between equal counts by the shallower subtree,
// then lengths past the limit moved up the tree. A tree gets two codes at
// least, any it lacks counted once. Returns the highest symbol with a code.
int buildLengths(std::uint32_t* freq, const TreeKind& kind, std::uint8_t* lengths, Cost& cost) {
  std::uint16_t heap[kNodes], dad[kNodes];
  std::uint8_t depth[kNodes], nodeLength[kNodes];
  unsigned heapLength = 0, heapMax = kNodes;
  int maxCode = -1;
  for (unsigned n = 0; n < kind.symbols; ++n) {
    if (freq[n] != 0) {
      heap[++heapLength] = static_cast<std::uint16_t>(n);
      maxCode = static_cast<int>(n);
      depth[n] = 0;
    }
    nodeLength[n] = 0;
  }
  while (heapLength < 2) {
    const unsigned node = maxCode < 2 ? static_cast<unsigned>(++maxCode) : 0;
    heap[++heapLength] = static_cast<std::uint16_t>(node);
    freq[node] = 1;
    depth[node] = 0;
    cost.own -= 1;
    if (kind.fixedLengths) cost.fixed -= kind.fixedLengths[node];
  }
  auto smaller = [&](unsigned a, unsigned b) {
    return freq[a] < freq[b] || (freq[a] == freq[b] && depth[a] <= depth[b]);
  };
  auto siftDown = [&](unsigned k) {
    const unsigned v = heap[k];
    for (unsigned j = k << 1; j <= heapLength; j <<= 1) {
      if (j < heapLength && smaller(heap[j + 1], heap[j])) ++j;
      if (smaller(v, heap[j])) break;
      heap[k] = heap[j];
      k = j;
    }
    heap[k] = static_cast<std::uint16_t>(v);
  };
  for (unsigned k = heapLength / 2; k >= 1; --k) siftDown(k);
  // Taken nodes go to the top end of the heap's array, the root last: read
  // from there back, every node comes after its parent.
  unsigned node = kind.symbols;
  do {
    const unsigned a = heap[1];
    heap[1] = heap[heapLength--];
    siftDown(1);
    const unsigned b = heap[1];
    heap[--heapMax] = static_cast<std::uint16_t>(a);
    heap[--heapMax] = static_cast<std::uint16_t>(b);
    freq[node] = freq[a] + freq[b];
    depth[node] = static_cast<std::uint8_t>(std::max(depth[a], depth[b]) + 1);
    dad[a] = dad[b] = static_cast<std::uint16_t>(node);
    heap[1] = static_cast<std::uint16_t>(node++);
    siftDown(1);
  } while (heapLength >= 2);
  heap[--heapMax] = heap[1];

  unsigned perLength[16] = {};
  unsigned overflow = 0;
  nodeLength[heap[heapMax]] = 0;
  for (unsigned h = heapMax + 1; h < kNodes; ++h) {
    const unsigned n = heap[h];
    unsigned bits = nodeLength[dad[n]] + 1u;
    if (bits > kind.maxLength) {
      bits = kind.maxLength;
      ++overflow;
    }
    nodeLength[n] = static_cast<std::uint8_t>(bits);
    if (static_cast<int>(n) > maxCode) continue;  // an inner node
    ++perLength[bits];
    const unsigned extra = n >= kind.extraFrom ? kind.extra[n - kind.extraFrom] : 0;
    cost.own += std::int64_t{freq[n]} * (bits + extra);
    if (kind.fixedLengths) cost.fixed += std::int64_t{freq[n]} * (kind.fixedLengths[n] + extra);
  }
  if (overflow > 0) {
    // Each step takes a leaf from the deepest level short of the limit and
    // hangs it and one leaf from the limit below it.
    do {
      unsigned bits = kind.maxLength - 1;
      while (perLength[bits] == 0) --bits;
      --perLength[bits];
      perLength[bits + 1] += 2;
      --perLength[kind.maxLength];
      overflow = overflow > 2 ? overflow - 2 : 0;
    } while (overflow > 0);
    // Then lengths go out anew, the longest to the leaves taken first.
    unsigned h = kNodes;
    for (unsigned bits = kind.maxLength; bits != 0; --bits) {
      for (unsigned left = perLength[bits]; left != 0;) {
        const unsigned m = heap[--h];
        if (static_cast<int>(m) > maxCode) continue;
        if (nodeLength[m] != bits) {
          cost.own += (static_cast<std::int64_t>(bits) - nodeLength[m]) * freq[m];
          nodeLength[m] = static_cast<std::uint8_t>(bits);
        }
        --left;
      }
    }
  }
  std::copy(nodeLength, nodeLength + kind.symbols, lengths);
  return maxCode;
}

// The code lengths of symbols 0..maxCode in run-length codes: emit(symbol,
// value of its extra bits) for each.
template <class Emit>
void runLengths(const std::uint8_t* lengths, int maxCode, Emit&& emit) {
  int previous = -1;
  unsigned next = lengths[0], count = 0;
  unsigned most = next == 0 ? 138 : 7, least = next == 0 ? 3 : 4;
  for (int n = 0; n <= maxCode; ++n) {
    const unsigned current = next;
    next = n + 1 <= maxCode ? lengths[n + 1] : 0xFFFF;
    if (++count < most && current == next) continue;
    if (count < least) {
      for (; count > 0; --count) emit(current, 0);
    } else if (current != 0) {
      if (static_cast<int>(current) != previous) {
        emit(current, 0);
        --count;
      }
      emit(16u, count - 3);
    } else if (count <= 10) {
      emit(17u, count - 3);
    } else {
      emit(18u, count - 11);
    }
    count = 0;
    previous = static_cast<int>(current);
    if (next == 0) {
      most = 138;
      least = 3;
    } else if (current == next) {
      most = 6;
      least = 3;
    } else {
      most = 7;
      least = 4;
    }
  }
}

void writeSymbols(const Symbol* symbols, std::size_t count, const Code* literals, const Code* distances,
                  BitWriter& out) {
  for (std::size_t i = 0; i < count; ++i) {
    const Symbol s = symbols[i];
    if (isLiteral(s)) {
      out.put(literals[s].bits, literals[s].length);
      continue;
    }
    const unsigned lc = s & 255, d = (s >> 8) - 1;
    const unsigned lcode = kLengthCode[lc], dcode = distanceCode(d);
    const Code& l = literals[257 + lcode];
    const Code& dc = distances[dcode];
    out.put(l.bits | (lc - kLengthBase[lcode]) << l.length, l.length + kLengthExtra[lcode]);
    out.put(dc.bits | (d - distanceBase(dcode)) << dc.length, dc.length + kDistanceExtra[dcode]);
  }
  out.put(literals[kEndOfBlock].bits, literals[kEndOfBlock].length);
}

}  // namespace

BlockType writeBlock(const Symbol* symbols, std::size_t count, std::size_t span, bool last, bool storable,
                     BitWriter& out) {
  std::uint32_t literalFreq[kNodes] = {}, distanceFreq[kNodes] = {}, lengthFreq[kNodes] = {};
  for (std::size_t i = 0; i < count; ++i) {
    const Symbol s = symbols[i];
    if (isLiteral(s)) {
      ++literalFreq[s];
    } else {
      ++literalFreq[257 + kLengthCode[s & 255]];
      ++distanceFreq[distanceCode((s >> 8) - 1)];
    }
  }
  literalFreq[kEndOfBlock] = 1;
  Cost cost;
  std::uint8_t literalLengths[kLiteralCodes], distanceLengths[kDistanceCodes], lengthLengths[kLengthCodes];
  const int literalMax = buildLengths(literalFreq, kLiteralTree, literalLengths, cost);
  const int distanceMax = buildLengths(distanceFreq, kDistanceTree, distanceLengths, cost);
  auto tally = [&](unsigned symbol, unsigned) { ++lengthFreq[symbol]; };
  runLengths(literalLengths, literalMax, tally);
  runLengths(distanceLengths, distanceMax, tally);
  buildLengths(lengthFreq, kCodeLengthTree, lengthLengths, cost);
  int lengthsSent = kLengthCodes - 1;
  while (lengthsSent >= 3 && lengthLengths[kCodeLengthOrder[lengthsSent]] == 0) --lengthsSent;
  ++lengthsSent;
  cost.own += 3 * lengthsSent + 5 + 5 + 4;

  const std::int64_t fixedBytes = (cost.fixed + 3 + 7) >> 3;
  const std::int64_t bestBytes = std::min((cost.own + 3 + 7) >> 3, fixedBytes);
  if (storable && static_cast<std::int64_t>(span) + 4 <= bestBytes) return BlockType::Stored;
  if (fixedBytes == bestBytes) {
    const Fixed& fixed = fixedCodes();
    out.put(2u | (last ? 1u : 0u), 3);
    writeSymbols(symbols, count, fixed.literals, fixed.distances, out);
    return BlockType::Fixed;
  }
  Code literals[kLiteralCodes], distances[kDistanceCodes], lengths[kLengthCodes];
  assignCodes(literalLengths, literalMax, literals);
  assignCodes(distanceLengths, distanceMax, distances);
  assignCodes(lengthLengths, kLengthCodes - 1, lengths);
  out.put(4u | (last ? 1u : 0u), 3);
  out.put(static_cast<std::uint32_t>(literalMax + 1 - 257), 5);
  out.put(static_cast<std::uint32_t>(distanceMax + 1 - 1), 5);
  out.put(static_cast<std::uint32_t>(lengthsSent - 4), 4);
  for (int rank = 0; rank < lengthsSent; ++rank) out.put(lengthLengths[kCodeLengthOrder[rank]], 3);
  auto send = [&](unsigned symbol, unsigned value) {
    out.put(lengths[symbol].bits, lengths[symbol].length);
    if (symbol >= 16) out.put(value, kCodeLengthExtra[symbol]);
  };
  runLengths(literalLengths, literalMax, send);
  runLengths(distanceLengths, distanceMax, send);
  writeSymbols(symbols, count, literals, distances, out);
  return BlockType::Dynamic;
}

void writeStoredBlock(const std::uint8_t* data, std::size_t n, bool last, BitWriter& out) {
  out.put(last ? 1u : 0u, 3);
  out.align();
  const std::uint32_t length = static_cast<std::uint32_t>(n);
  out.put(length | (~length & 0xFFFF) << 16, 32);
  out.bytes(data, n);
}

}  // namespace quillora::deflating
