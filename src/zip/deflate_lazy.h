#pragma once
// The lazy parse of our archive streams' encoder (level 8, memory level 8,
// default strategy), made choice for choice, handing each symbol and each
// clean point to a sink: the one loop behind the parses of deflate_parse.h
// and of the parallel deflate.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace quillora::deflating {

// Input held in memory: data[0] is input position `base`, of an input of
// `total` bytes.
struct ParseInput {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::uint64_t base = 0;
  std::uint64_t total = 0;
};

namespace lazy {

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
// How much input is judged at a time for whether signing pays, and how
// long it pauses where not, at first and at most.
constexpr std::uint64_t kJudgedStretch = 32u << 10;
constexpr std::uint64_t kSigningPause = 256u << 10, kLongestSigningPause = 16u << 20;

// Where the encoder's window begins when it parses at `position` of an input
// of `total` bytes. It slides by a window's width once it runs short of
// lookahead far enough in; it runs short at a fixed distance from the
// window's start (or near the input's end), and no step passes that distance
// unseen, so the start follows from the position alone.
inline std::uint64_t windowStartAt(std::uint64_t position, std::uint64_t total) {
  std::uint64_t start = 0;
  for (;;) {
    const std::uint64_t shortOfLookahead = start + kWindow + kMaxDistance + (total >= start + 2 * kWindow ? 1 : 0);
    if (position < shortOfLookahead) return start;
    start += kWindow;
  }
}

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

inline std::uint32_t bytesAt(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

// Two bits of 16 standing for three bytes: few enough to keep the table in
// the core's cache beside the chains.
inline std::uint16_t bytesSign(std::uint32_t bytes) {
  const std::uint32_t m = bytes * 0x9e3779b1u;
  return static_cast<std::uint16_t>((1u << (m >> 28)) | (1u << ((m >> 24) & 15)));
}

// The encoder's hash chains over positions of the held input; entries are
// offsets into it plus one, 0 for none.
//
// Beside them, while signing, each hash has the signs of the bytes entered
// under it in this stretch of a window's width and in the one before, which
// hold every entry a match may reach. A search can only find a match where
// the sign of its three bytes is there, so input that does not repeat is
// parsed without walking the chains at all.
struct Chains {
  std::unique_ptr<std::uint32_t[]> head{new std::uint32_t[1u << kHashBits]()};
  std::unique_ptr<std::uint32_t[]> prev{new std::uint32_t[kWindow]()};
  std::unique_ptr<std::uint16_t[]> signs{new std::uint16_t[2u << kHashBits]()};  // [2 * hash + stretch % 2]
  bool signing = true;  // from the first entry
  std::uint32_t stretch = 0;      // that of the latest entry signed: its offset / kWindow
  std::uint32_t coveredFrom = 0;  // from this offset on, every entry a search reaches is signed

  // Enters `at` (an offset into data) and returns what its hash led to before.
  std::uint32_t insert(const std::uint8_t* data, std::uint32_t at) {
    const std::uint32_t h = hashAt(data + at);
    const std::uint32_t before = head[h];
    prev[at & kWindowMask] = before;
    head[h] = at + 1;
    if (signing) sign(at, h, bytesAt(data + at));
    return before;
  }
  void sign(std::uint32_t at, std::uint32_t h, std::uint32_t bytes) {
    if ((at >> 15) != stretch) [[unlikely]] turn(at >> 15);
    signs[2 * h + (stretch & 1)] |= bytesSign(bytes);
  }
  // Whether entries under `h` may begin with these bytes; to be trusted only
  // where the signs cover the search.
  bool mayHold(std::uint32_t h, std::uint32_t bytes) const {
    const std::uint16_t want = bytesSign(bytes);
    return ((signs[2 * h] | signs[2 * h + 1]) & want) == want;
  }
  bool signsCover(std::uint32_t at) const { return signing && at >= coveredFrom; }
  // From `at` on, after a pause: the entries before it stay in reach of a
  // search for a window's width.
  void startSigning(std::uint32_t at) {
    clearSigns();
    signing = true;
    stretch = at >> 15;
    coveredFrom = at + static_cast<std::uint32_t>(kMaxDistance);
  }
  void turn(std::uint32_t to) {
    // Entries two stretches back lie past the farthest match.
    if (to == stretch + 1)
      for (std::uint32_t h = 0; h < (1u << kHashBits); ++h) signs[2 * h + (to & 1)] = 0;
    else
      clearSigns();
    stretch = to;
  }

  // As new: entries before are never read again.
  void clear() {
    std::memset(head.get(), 0, sizeof(std::uint32_t) << kHashBits);
    clearSigns();
    signing = true;
    stretch = 0;
    coveredFrom = 0;
  }
  void clearSigns() { std::memset(signs.get(), 0, sizeof(std::uint16_t) << (kHashBits + 1)); }
};

// Each thread keeps its chains from one parse to the next: allocating their
// tables afresh costs more than clearing them, in the allocator and in the
// system, once many threads do it at once.
class HeldChains {
 public:
  HeldChains() : held_(take()) { held_->clear(); }
  ~HeldChains() { kept() = std::move(held_); }
  HeldChains(const HeldChains&) = delete;
  HeldChains& operator=(const HeldChains&) = delete;
  Chains& operator*() { return *held_; }

 private:
  static std::unique_ptr<Chains>& kept() {
    thread_local std::unique_ptr<Chains> chains;
    return chains;
  }
  static std::unique_ptr<Chains> take() {
    std::unique_ptr<Chains> chains = std::move(kept());
    return chains ? std::move(chains) : std::make_unique<Chains>();
  }
  std::unique_ptr<Chains> held_;
};

struct Parser {
  const ParseInput& in;
  Chains& chains;
  std::uint64_t windowStart = 0;  // the input position the encoder's window begins at

  void slideAt(std::uint64_t position) {
    while (position >= windowStart + kWindow + kMaxDistance + (in.total >= windowStart + 2 * kWindow ? 1 : 0))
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

// Steps taken together where no match is pending.
constexpr unsigned kRun = 64;

// The three bytes at p, read as four.
inline std::uint32_t bytesAtWide(const std::uint8_t* p) {
  if constexpr (std::endian::native != std::endian::little) return bytesAt(p);
  std::uint32_t k;
  std::memcpy(&k, p, 4);
  return k & 0xffffffu;
}

// Takes up to `n` steps from `position` with no match pending, each entering
// its position and searching the chains only where the signs say a match may
// be. Returns how many steps found none; the position that found one is
// taken out of the chains again (its sign may stay), for the step that takes
// it. Needs four bytes at each position, and every entry signed.
inline unsigned literalSteps(Parser& parser, std::uint64_t position, unsigned n) {
  Chains& chains = parser.chains;
  const std::uint8_t* data = parser.in.data;
  const std::uint64_t base = parser.in.base;
  const std::uint32_t windowLow =
      parser.windowStart + 1 > base ? static_cast<std::uint32_t>(parser.windowStart + 1 - base) : 0;
  const std::uint32_t first = static_cast<std::uint32_t>(position - base);
  for (std::uint32_t at = first; at < first + n; ++at) {
    const std::uint32_t h = hashAt(data + at);
    const std::uint32_t bytes = bytesAtWide(data + at);
    const std::uint32_t head = chains.head[h];
    const bool may = chains.mayHold(h, bytes);
    const std::uint32_t before = chains.prev[at & kWindowMask];
    chains.prev[at & kWindowMask] = head;
    chains.head[h] = at + 1;
    chains.sign(at, h, bytes);
    // The head may lie a full distance back, the entries after it not quite.
    if (!may || head <= windowLow || head + std::uint32_t{kMaxDistance} <= at) [[likely]]
      continue;
    const std::uint32_t lowest =
        std::max(windowLow, at + 1 > kMaxDistance ? at + 1 - static_cast<std::uint32_t>(kMaxDistance) : 0u);
    bool found = false;
    std::uint32_t candidate = head;
    for (unsigned chain = kMaxChain; chain != 0 && !found; --chain) {
      found = bytesAtWide(data + candidate - 1) == bytes;
      if ((candidate = chains.prev[(candidate - 1) & kWindowMask]) <= lowest) break;
    }
    if (found) {
      chains.head[h] = head;
      chains.prev[at & kWindowMask] = before;
      return at - first;
    }
  }
  return n;
}

}  // namespace lazy

// Parses from `from`, with the up to 32 KiB before it as history, as if the
// encoder had just ended a match there, until the first step at or past
// `until` (or the end of the input). `input` must hold [from - 32 KiB,
// until + 262) where the input has them; false when it does not. The sink
// gets:
//   clean(position): a point where the parse carries nothing over (the
//     symbols before it cover the input up to there, and those after it are
//     what a parse begun there would find); true stops the parse there;
//   literal(position, windowStart, final) and match(position, length,
//     distance, windowStart): each symbol in order, with the encoder's window
//     start when it takes it; `final` marks a literal taken after the
//     encoder's loop, which never ends a block.
// `end` is set to where the symbols end.
template <class Sink>
bool lazyParse(const ParseInput& in, std::uint64_t from, std::uint64_t until, Sink& sink, std::uint64_t& end) {
  using namespace lazy;
  const std::uint64_t historyFrom = from > kWindow ? from - kWindow : 0;
  const std::uint64_t needed = std::min(in.total, until + kLookahead);
  if (from > in.total || in.base > historyFrom || in.base + in.size < needed) return false;

  HeldChains held;
  Parser parser{in, *held};
  const std::uint8_t* data = in.data;
  const std::uint64_t base = in.base;
  const std::uint64_t lastHashed = in.total >= kMinMatch ? in.total - kMinMatch : 0;
  const bool hashes = in.total >= kMinMatch;
  if (hashes)
    for (std::uint64_t q = historyFrom; q < from && q <= lastHashed; ++q)
      parser.chains.insert(data, static_cast<std::uint32_t>(q - base));

  std::uint64_t position = from, matchStart = 0;
  unsigned matchLength = kMinMatch - 1;
  bool pending = false;  // the byte before `position` is yet to be written
  // Steps with no match pending are taken together from `nextRun` on; after
  // runs that met a match, step by step for a little longer each time.
  // Where runs took almost none of the last stretch of input (input that
  // repeats throughout), signing pauses, longer each time it does.
  std::uint64_t nextRun = position, judgeAt = position + kJudgedStretch, nextSigning = 0;
  std::uint64_t pause = kSigningPause, inRuns = 0;
  unsigned runsMet = 0;
  const std::uint64_t wideEnd = base + in.size >= 3 ? base + in.size - 3 : 0;  // four bytes readable before it
  for (;;) {
    parser.slideAt(position);
    Chains& chains = parser.chains;
    if (position >= judgeAt) [[unlikely]] {
      judgeAt = position + kJudgedStretch;
      if (chains.signing && inRuns < kJudgedStretch / 64) {
        chains.signing = false;
        nextRun = nextSigning = position + pause;
        pause = std::min(2 * pause, kLongestSigningPause);
        // Judged again once runs have had a stretch after the signs cover the window.
        judgeAt = nextSigning + kMaxDistance + kJudgedStretch;
      } else if (inRuns >= kJudgedStretch / 64) {
        pause = kSigningPause;
      }
      inRuns = 0;
    }
    if (matchLength < kMinMatch && position >= nextRun && hashes) {
      const std::uint32_t at = static_cast<std::uint32_t>(position - base);
      if (!chains.signing) {
        // Runs wait until the signs cover the window.
        chains.startSigning(at);
        nextRun = position + kMaxDistance;
        continue;
      }
      const std::uint64_t slides = parser.windowStart + kWindow + kMaxDistance +
                                   (in.total >= parser.windowStart + 2 * kWindow ? 1 : 0);
      const std::uint64_t stop = std::min({position + kRun, until, lastHashed + 1, wideEnd, slides});
      if (chains.signsCover(at) && stop > position) {
        const unsigned n = static_cast<unsigned>(stop - position);
        const unsigned steps = literalSteps(parser, position, n);
        bool stopped = false;
        for (unsigned i = 0; i < steps && !stopped; ++i) {
          // Entries past a stop stay in the chains: the parse ends there.
          if ((stopped = sink.clean(position))) break;
          if (pending) sink.literal(position - 1, parser.windowStart, false);
          pending = true;
          ++position;
        }
        if (stopped) break;
        inRuns += steps;
        if (steps == n) runsMet = 0;
        else nextRun = position + (std::uint64_t{1} << std::min(++runsMet, 6u));
        if (steps > 0) continue;
      }
    }
    if (matchLength < kMinMatch && sink.clean(position)) break;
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
      sink.match(position - 1, previousLength, static_cast<unsigned>(position - 1 - previousMatch),
                 parser.windowStart);
      const std::uint64_t stop = position - 1 + previousLength;
      for (std::uint64_t q = position + 1; q < stop; ++q)
        if (q <= lastHashed) parser.chains.insert(data, static_cast<std::uint32_t>(q - base));
      position = stop;
      pending = false;
      matchLength = kMinMatch - 1;
    } else if (pending) {
      sink.literal(position - 1, parser.windowStart, false);
      ++position;
    } else {
      pending = true;
      ++position;
    }
  }
  end = position;
  if (pending) {
    if (matchLength < kMinMatch) sink.literal(position - 1, parser.windowStart, true);
    else end = position - 1;  // what becomes of the byte before depends on input past the stop
  }
  return true;
}

}  // namespace quillora::deflating
