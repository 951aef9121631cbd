#include "zip/deflate_parse.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace quillora::deflating {

namespace {

constexpr std::uint64_t kWindow = 32768;
constexpr std::uint32_t kWindowMask = kWindow - 1;
// The encoder keeps this much input ahead of where it parses.
constexpr std::uint64_t kLookahead = 258 + 3 + 1;
// The farthest back a match may reach.
constexpr std::uint64_t kMaxDistance = kWindow - kLookahead;
constexpr unsigned kHashBits = 15;
constexpr std::uint32_t kHashMask = (1u << kHashBits) - 1;
constexpr unsigned kMinMatch = 3, kMaxMatch = 258;
// Level 8's settings: a match this long shortens the search after it, one
// this long is not bettered lazily, and no chain is walked further.
constexpr unsigned kGoodLength = 32, kMaxLazy = 128, kMaxChain = 1024;
// A match of the least length no nearer than this costs more than its literals.
constexpr std::uint64_t kTooFar = 4096;
constexpr std::size_t kBlockSymbols = (1u << (8 + 6)) - 1;

inline std::uint32_t hashAt(const std::uint8_t* p) {
  return ((std::uint32_t{p[0]} << 10) ^ (std::uint32_t{p[1]} << 5) ^ p[2]) & kHashMask;
}

// How many bytes from a and b agree, up to `limit`.
inline unsigned agreeing(const std::uint8_t* a, const std::uint8_t* b, unsigned limit) {
  unsigned n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (n + 8 <= limit) {
      std::uint64_t x, y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + static_cast<unsigned>(std::countr_zero(x ^ y)) / 8;
      n += 8;
    }
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// The encoder's hash chains over positions of the held input; entries are
// offsets into it plus one, 0 for none.
struct Chains {
  std::unique_ptr<std::uint32_t[]> head{new std::uint32_t[1u << kHashBits]()};
  std::unique_ptr<std::uint32_t[]> prev{new std::uint32_t[kWindow]()};

  // Enters `at` (an offset into data) and returns what its hash led to before.
  std::uint32_t insert(const std::uint8_t* data, std::uint32_t at) {
    const std::uint32_t h = hashAt(data + at);
    const std::uint32_t before = head[h];
    prev[at & kWindowMask] = before;
    head[h] = at + 1;
    return before;
  }
};

struct Parser {
  const ParseInput& in;
  Chains chains;
  std::uint64_t windowStart = 0;  // the input position the encoder's window begins at

  // The encoder slides its window when it runs short of lookahead far enough in.
  void slideAt(std::uint64_t position) {
    while (position - windowStart >= kWindow + kMaxDistance &&
           std::min(in.total, windowStart + 2 * kWindow) - position < kLookahead)
      windowStart += kWindow;
  }

  // The longest match at `position` beginning with the chain at `candidate`,
  // if longer than `previous`; matchStart is set when it is.
  unsigned longest(std::uint64_t position, std::uint32_t candidate, unsigned previous, std::uint64_t& matchStart) {
    const std::uint8_t* data = in.data;
    const std::uint64_t available = in.total - position;
    const unsigned limit = static_cast<unsigned>(std::min<std::uint64_t>(kMaxMatch, available));
    unsigned best = previous;
    if (best >= limit) return limit;
    unsigned chain = previous >= kGoodLength ? kMaxChain / 4 : kMaxChain;
    // Candidates after the first must lie past this (offset plus one).
    const std::uint64_t lowestPosition =
        std::max(windowStart, position > kMaxDistance ? position - kMaxDistance : 0);
    const std::uint32_t lowest =
        lowestPosition + 1 > in.base ? static_cast<std::uint32_t>(lowestPosition + 1 - in.base) : 0;
    const std::uint8_t* scan = data + (position - in.base);
    do {
      const std::uint8_t* match = data + (candidate - 1);
      if (match[best] != scan[best] || match[best - 1] != scan[best - 1] || match[0] != scan[0] ||
          match[1] != scan[1])
        continue;
      const unsigned length = agreeing(match + 2, scan + 2, limit - 2) + 2;
      if (length > best) {
        matchStart = in.base + candidate - 1;
        best = length;
        if (length >= limit) break;
      }
    } while ((candidate = chains.prev[(candidate - 1) & kWindowMask]) > lowest && --chain != 0);
    return best;
  }
};

}  // namespace

bool parseLazy(const ParseInput& in, std::uint64_t from, std::uint64_t until, ParsedSymbols& out,
               std::uint64_t cleanFrom, std::uint64_t cleanUntil) {
  out = ParsedSymbols{};
  const std::uint64_t historyFrom = from > kWindow ? from - kWindow : 0;
  const std::uint64_t needed = std::min(in.total, until + kLookahead);
  if (from > in.total || in.base > historyFrom || in.base + in.size < needed) return false;

  Parser parser{in, {}};
  parser.slideAt(from);
  const std::uint8_t* data = in.data;
  const std::uint64_t base = in.base;
  const std::uint64_t lastHashed = in.total >= kMinMatch ? in.total - kMinMatch : 0;
  const bool hashes = in.total >= kMinMatch;
  if (hashes)
    for (std::uint64_t q = historyFrom; q < from && q <= lastHashed; ++q)
      parser.chains.insert(data, static_cast<std::uint32_t>(q - base));

  const bool whole = from == 0 && until >= in.total;
  std::size_t inBlock = 0;
  std::uint64_t blockStart = from;
  auto tallied = [&](std::uint64_t reached) {
    if (!whole || ++inBlock < kBlockSymbols) return;
    out.blocks.push_back({inBlock, reached - blockStart, blockStart >= parser.windowStart});
    inBlock = 0;
    blockStart = reached;
  };

  std::vector<Symbol>& symbols = out.symbols;
  std::uint64_t position = from, matchStart = 0;
  unsigned matchLength = kMinMatch - 1;
  bool pending = false;  // the byte before `position` is yet to be written
  for (;;) {
    if (matchLength < kMinMatch && position >= cleanFrom && position < cleanUntil) out.clean.push_back(position);
    parser.slideAt(position);
    if (position >= until || position >= in.total) break;
    std::uint32_t head = 0;
    if (position <= lastHashed && hashes) head = parser.chains.insert(data, static_cast<std::uint32_t>(position - base));
    const unsigned previousLength = matchLength;
    const std::uint64_t previousMatch = matchStart;
    matchLength = kMinMatch - 1;
    const std::uint64_t headPosition = base + head - 1;
    if (head != 0 && headPosition > parser.windowStart && previousLength < kMaxLazy &&
        position - headPosition <= kMaxDistance) {
      matchLength = parser.longest(position, head, previousLength, matchStart);
      if (matchLength == kMinMatch && position - matchStart > kTooFar) matchLength = kMinMatch - 1;
    }
    if (previousLength >= kMinMatch && matchLength <= previousLength) {
      symbols.push_back(matchSymbol(previousLength, static_cast<unsigned>(position - 1 - previousMatch)));
      const std::uint64_t end = position - 1 + previousLength;
      for (std::uint64_t q = position + 1; q < end; ++q)
        if (q <= lastHashed) parser.chains.insert(data, static_cast<std::uint32_t>(q - base));
      position = end;
      pending = false;
      matchLength = kMinMatch - 1;
      tallied(position);
    } else if (pending) {
      symbols.push_back(literalSymbol(data[position - 1 - base]));
      tallied(position);
      ++position;
    } else {
      pending = true;
      ++position;
    }
  }
  out.end = position;
  if (pending) {
    if (matchLength < kMinMatch) {
      symbols.push_back(literalSymbol(data[position - 1 - base]));
      if (whole) ++inBlock;
    } else {
      out.end = position - 1;  // what becomes of the byte before depends on input past the stop
    }
  }
  if (whole) out.blocks.push_back({inBlock, position - blockStart, blockStart >= parser.windowStart});
  return true;
}

ParsedSymbols parseWhole(const std::uint8_t* data, std::size_t size) {
  ParsedSymbols out;
  parseLazy({data, size, 0, size}, 0, size, out);
  return out;
}

void writeParsed(const ParsedSymbols& parsed, const std::uint8_t* data, BitWriter& out) {
  std::size_t symbol = 0;
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < parsed.blocks.size(); ++i) {
    const ParsedBlock& block = parsed.blocks[i];
    const bool last = i + 1 == parsed.blocks.size();
    if (writeBlock(parsed.symbols.data() + symbol, block.symbols, block.span, last, block.storable, out) ==
        BlockType::Stored)
      writeStoredBlock(data + at, block.span, last, out);
    symbol += block.symbols;
    at += block.span;
  }
  out.align();
}

}  // namespace quillora::deflating
