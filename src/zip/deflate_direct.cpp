#include "zip/deflate_direct.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

#include "zip/deflate_blocks.h"
#include "zip/deflate_joiner.h"
#include "zip/deflate_lazy.h"
#include "zip/deflate_tasks.h"

namespace quillora::deflating {

namespace {

// Symbols in each block but the last, for memory level 8.
constexpr std::uint64_t kBlockSymbols = (1u << (8 + 6)) - 1;
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// A match `at` bytes into its chunk's parse; the bytes between matches are literals.
struct Match {
  std::uint32_t at;
  std::uint16_t distance;
  std::uint8_t lengthLess3;
  unsigned length() const { return lengthLess3 + 3u; }
};

// The clean points of a stretch, a bit for each position.
struct CleanBits {
  std::uint64_t from = 0;
  std::vector<std::uint64_t> words;

  void reset(std::uint64_t at, std::uint64_t n) {
    from = at;
    words.assign(static_cast<std::size_t>((n + 63) / 64), 0);
  }
  void set(std::uint64_t p) {
    if (p < from || p - from >= words.size() * 64) return;
    words[static_cast<std::size_t>((p - from) >> 6)] |= std::uint64_t{1} << ((p - from) & 63);
  }
  std::uint64_t last() const {
    for (std::size_t i = words.size(); i-- > 0;)
      if (words[i] != 0) return from + i * 64 + 63 - static_cast<unsigned>(std::countl_zero(words[i]));
    return kNone;
  }
};

// The first position two stretches beginning at the same place both mark.
std::uint64_t firstCommon(const CleanBits& a, const CleanBits& b) {
  if (a.from != b.from) return kNone;
  for (std::size_t i = 0; i < std::min(a.words.size(), b.words.size()); ++i)
    if (const std::uint64_t both = a.words[i] & b.words[i]; both != 0)
      return a.from + i * 64 + static_cast<unsigned>(std::countr_zero(both));
  return kNone;
}

enum class Status { Ok, ReadFailed, Failed };

// One task's parse of [start, next), on to `until` to meet the next one.
struct Chunk {
  std::uint64_t start = 0, next = 0, until = 0;
  Status status = Status::Ok;
  std::vector<Match> matches;
  std::uint32_t crc = 0;
  CleanBits head, tail;  // clean points near start and past next
  // Once joined to the one before: from `from` on, its parse is the single
  // stream's, whose symbols before `from` number `symbols`.
  std::uint64_t from = 0, symbols = 0;
  std::size_t firstMatch = 0;
  // Once the next has joined: the stretch [from, to) it gives the single
  // stream, of `count` symbols, and whether its last is a match.
  std::uint64_t to = 0, count = 0;
  bool known = false, endsOnMatch = false;
};

// Parses the chunk from its start, primed with the window before it. A parse
// clean where the next chunk begins is that chunk's from there: it stops.
void parseChunk(const ReadAt& read, std::uint64_t size, std::uint64_t slack, Chunk& c, bool takeCrc) {
  const std::uint64_t history = std::min(c.start, lazy::kWindow);
  const std::uint64_t inputEnd = std::min(size, c.until + lazy::kLookahead);
  std::vector<std::uint8_t> input(static_cast<std::size_t>(inputEnd - (c.start - history)));
  if (!input.empty() && !read(c.start - history, input.data(), input.size())) {
    c.status = Status::ReadFailed;
    return;
  }
  if (takeCrc)
    c.crc = static_cast<std::uint32_t>(
        crc32_z(crc32(0, Z_NULL, 0), input.data() + history, static_cast<z_size_t>(c.next - c.start)));
  c.head.reset(c.start, std::min(slack, c.next - c.start));
  c.tail.reset(c.next, c.until - c.next);
  c.matches.clear();
  struct Sink {
    Chunk& c;
    bool clean(std::uint64_t p) {
      c.head.set(p);
      c.tail.set(p);
      return p == c.next && c.until > c.next;
    }
    void literal(std::uint64_t, std::uint64_t, bool) {}
    void match(std::uint64_t p, unsigned length, unsigned distance, std::uint64_t) {
      c.matches.push_back({static_cast<std::uint32_t>(p - c.start), static_cast<std::uint16_t>(distance),
                           static_cast<std::uint8_t>(length - 3)});
    }
  } sink{c};
  std::uint64_t end = 0;
  const ParseInput in{input.data(), input.size(), c.start - history, size};
  if (!lazyParse(in, c.start, c.until, sink, end)) c.status = Status::Failed;
  c.matches.shrink_to_fit();  // kept until its blocks are written: only what it holds
}

// The chunk's symbols in [from, to), both clean points of its parse, and
// whether the last of them is a match.
std::pair<std::uint64_t, bool> countSymbols(const Chunk& c, std::uint64_t to) {
  std::uint64_t matched = 0;
  bool endsOnMatch = false;
  for (std::size_t m = c.firstMatch; m < c.matches.size(); ++m) {
    const std::uint64_t at = c.start + c.matches[m].at;
    if (at >= to) break;
    matched += c.matches[m].length() - 1;
    endsOnMatch = at + c.matches[m].length() == to;
  }
  return {(to - c.from) - matched, endsOnMatch};
}

void settle(Chunk& c, std::uint64_t to) {
  const auto [count, endsOnMatch] = countSymbols(c, to);
  c.to = to;
  c.count = count;
  c.endsOnMatch = endsOnMatch && to > c.from;
  c.known = true;
}

// Makes `b` the single stream's from `from`, where `a` (the single stream's
// there) leaves off.
void joinAt(Chunk& a, Chunk& b, std::uint64_t from) {
  settle(a, from);
  b.from = from;
  b.symbols = a.symbols + a.count;
  b.firstMatch = static_cast<std::size_t>(
      std::lower_bound(b.matches.begin(), b.matches.end(), from - b.start,
                       [](const Match& m, std::uint64_t at) { return m.at < at; }) -
      b.matches.begin());
}

// Where the single stream's symbols are read from: a chunk, its next match
// and the position.
struct Cursor {
  std::size_t chunk = 0, match = 0;
  std::uint64_t position = 0;
};

// Takes up to `n` symbols at the cursor: literals(position, run) for runs of
// literals, match(position, length, distance) for each match. Returns how
// many it took; it stops at the end of the stretches known.
template <class Literals, class MatchFn>
std::uint64_t take(const std::vector<Chunk>& chunks, Cursor& at, std::uint64_t n, Literals&& literals,
                   MatchFn&& match) {
  std::uint64_t taken = 0;
  while (taken < n && at.chunk < chunks.size()) {
    const Chunk& c = chunks[at.chunk];
    if (!c.known) break;
    if (at.position >= c.to) {
      if (++at.chunk < chunks.size()) at.match = chunks[at.chunk].firstMatch;
      continue;
    }
    const std::uint64_t nextMatch = at.match < c.matches.size() ? c.start + c.matches[at.match].at : kNone;
    const std::uint64_t literalsEnd = std::min(nextMatch, c.to);
    if (at.position < literalsEnd) {
      const std::uint64_t run = std::min(literalsEnd - at.position, n - taken);
      literals(at.position, run);
      at.position += run;
      taken += run;
      continue;
    }
    const Match& m = c.matches[at.match++];
    match(at.position, m.length(), m.distance);
    at.position += m.length();
    ++taken;
  }
  return taken;
}

// The blocks of the single stream that start at symbols first, first + 16383,
// ..., `blocks` of them, the stream's last among them when it starts at `lastStart`.
struct Segment {
  std::size_t chunk = 0;
  std::uint64_t first = 0, blocks = 0;
  Status status = Status::Ok;
  std::vector<std::uint8_t> out;
  std::vector<LaidBlock> laid;
};

void encodeSegment(const std::vector<Chunk>& chunks, const ReadAt& read, std::uint64_t size, std::uint64_t total,
                   std::uint64_t lastStart, Segment& s) {
  if (s.blocks == 0) return;
  const Chunk& c = chunks[s.chunk];
  Cursor cursor{s.chunk, c.firstMatch, c.from};
  auto none = [](auto&&...) {};
  if (take(chunks, cursor, s.first - c.symbols, none, none) != s.first - c.symbols) {
    s.status = Status::Failed;
    return;
  }
  thread_local std::vector<Symbol> symbols;
  symbols.resize(kBlockSymbols);
  std::vector<std::uint8_t> input;
  // Its blocks, stored or not, take about the input they cover.
  s.out.reserve(static_cast<std::size_t>(c.to - c.from + (c.to - c.from) / 16 + 1024));
  BitWriter writer(s.out);
  for (std::uint64_t j = 0; j < s.blocks; ++j) {
    const std::uint64_t start = s.first + j * kBlockSymbols;
    const bool last = start == lastStart;
    const std::uint64_t want = last ? total - start : kBlockSymbols;
    const std::uint64_t blockStart = cursor.position;
    // Where the block ends, and where its last symbol starts.
    Cursor probe = cursor;
    std::uint64_t lastSymbol = blockStart;
    if (take(chunks, probe, want, [&](std::uint64_t p, std::uint64_t run) { lastSymbol = p + run - 1; },
             [&](std::uint64_t p, unsigned, unsigned) { lastSymbol = p; }) != want) {
      s.status = Status::Failed;
      return;
    }
    const std::uint64_t span = probe.position - blockStart;
    input.resize(static_cast<std::size_t>(span));
    if (span > 0 && !read(blockStart, input.data(), input.size())) {
      s.status = Status::ReadFailed;
      return;
    }
    std::size_t count = 0;
    take(
        chunks, cursor, want,
        [&](std::uint64_t p, std::uint64_t run) {
          const std::uint8_t* bytes = input.data() + (p - blockStart);
          for (std::uint64_t i = 0; i < run; ++i) symbols[count++] = literalSymbol(bytes[i]);
        },
        [&](std::uint64_t, unsigned length, unsigned distance) { symbols[count++] = matchSymbol(length, distance); });
    // The encoder may store a block only while its start is still in its
    // window, as it stands when it takes the block's last symbol.
    const bool storable = blockStart >= lazy::windowStartAt(last ? size : lastSymbol + 1, size);
    const std::uint64_t startBit = writer.bitPosition();
    if (writeBlock(symbols.data(), count, static_cast<std::size_t>(span), last, storable, writer) ==
        BlockType::Stored) {
      writer.align();
      const std::size_t offset = s.out.size();
      s.out.insert(s.out.end(), input.begin(), input.end());
      s.laid.push_back({0, 0, offset, static_cast<std::size_t>(span), true, last});
    } else {
      s.laid.push_back({startBit, writer.bitPosition(), 0, 0, false, last});
    }
  }
  writer.align();
}

ParallelResult failure(Status status) {
  return status == Status::ReadFailed ? ParallelResult::ReadFailed : ParallelResult::Declined;
}

}  // namespace

ParallelResult deflateDirect(std::uint64_t size, const ReadAt& read, const WriteOut& write, unsigned threads,
                             const Spawn& spawn, std::uint32_t& crc, const ParallelTuning& tuning,
                             ParallelCounts* counts) {
  if (threads == 0) threads = 1;
  const std::uint64_t round = tuning.round > 0 ? tuning.round : 8u << 20;
  const ChunkPlan plan = planChunks(round, size, threads, tuning);
  const std::uint64_t chunk = plan.chunk;
  const std::size_t chunkCount = plan.count, perRound = plan.perRound;
  const std::uint64_t slack = std::max<std::uint64_t>(std::min<std::uint64_t>(tuning.slack, chunk / 2), 1);
  ParallelCounts tally{chunkCount, 0, 0, PhaseOne::Own, 0};

  std::vector<Chunk> chunks(chunkCount);
  for (std::size_t k = 0; k < chunkCount; ++k) {
    chunks[k].start = k * chunk;
    chunks[k].next = k + 1 < chunkCount ? (k + 1) * chunk : size;
    chunks[k].until = k + 1 < chunkCount ? std::min(chunks[k].next + slack, size) : size;
  }
  crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  BitJoiner joiner(write);
  std::size_t parsed = 0;  // chunks parsed and joined
  std::size_t written = 0;  // chunks whose blocks are written
  std::uint64_t total = kNone, lastStart = kNone;  // once every chunk is known
  std::vector<Segment> segments;  // to be written in the next batch
  std::vector<Segment> laying;    // written in the batch before, laid in order meanwhile
  // Lays the segments written before in the stream, in order.
  auto lay = [&] {
    for (Segment& s : laying) {
      for (const LaidBlock& b : s.laid) joiner.block(s.out.data(), b);
      std::vector<std::uint8_t>().swap(s.out);
      if (!joiner.flush(false)) return false;
    }
    laying.clear();
    return true;
  };
  while (written < chunkCount) {
    const std::size_t parseEnd = std::min(chunkCount, parsed + perRound);
    // Each batch parses a round of chunks, writes the blocks that the chunks
    // joined before it hold whole, and lays those of the batch before in
    // the stream: one task, started first.
    struct Task {
      std::uint64_t cost;
      std::size_t index;
      enum Kind { Parse, Write, Lay } kind;
    };
    std::vector<Task> tasks;
    if (!laying.empty()) tasks.push_back({kNone, 0, Task::Lay});
    for (std::size_t k = parsed; k < parseEnd; ++k)
      tasks.push_back({chunks[k].until - chunks[k].start, k, Task::Parse});
    for (std::size_t j = 0; j < segments.size(); ++j) {
      const Chunk& c = chunks[segments[j].chunk];
      tasks.push_back({(c.to - c.from) / 4, j, Task::Write});
    }
    // The costliest first, so that the batch ends on short tasks.
    std::stable_sort(tasks.begin(), tasks.end(), [](const Task& x, const Task& y) { return x.cost > y.cost; });
    std::atomic<bool> laid{true};
    forEach(tasks.size(), threads, spawn, [&](std::size_t i) {
      const Task& t = tasks[i];
      if (t.kind == Task::Parse) parseChunk(read, size, slack, chunks[t.index], true);
      else if (t.kind == Task::Write) encodeSegment(chunks, read, size, total, lastStart, segments[t.index]);
      else laid = lay();
    });
    if (!laid) return ParallelResult::WriteFailed;

    std::size_t held = 0;
    for (std::size_t k = written; k < parseEnd; ++k) held += chunks[k].matches.capacity() * sizeof(Match);
    for (const Segment& s : segments) held += s.out.size();
    tally.mostHeld = std::max(tally.mostHeld, held);
    for (Segment& s : segments) {
      if (s.status != Status::Ok) return failure(s.status);
      if (s.blocks > 0) ++tally.segments;
      // Its blocks are written: the chunks before it serve nothing more.
      written = s.chunk + 1;
      laying.push_back(std::move(s));
    }
    segments.clear();
    for (std::size_t k = 0; k < written; ++k) std::vector<Match>().swap(chunks[k].matches);

    for (std::size_t k = parsed; k < parseEnd; ++k) {
      Chunk& c = chunks[k];
      if (c.status != Status::Ok) return failure(c.status);
      crc = static_cast<std::uint32_t>(crc32_combine(crc, c.crc, static_cast<z_off_t>(c.next - c.start)));
      if (k > 0) {
        Chunk& before = chunks[k - 1];
        std::uint64_t from = firstCommon(before.tail, c.head);
        if (from == kNone) {
          // Where the neighbours share no clean point (long matches out of
          // step, as in runs of one byte), the chunk is parsed again from the
          // last clean point of the one before, which is the single stream's.
          from = before.tail.last();
          if (from == kNone || from >= c.next) return ParallelResult::Declined;
          c.start = from;
          parseChunk(read, size, slack, c, false);
          if (c.status != Status::Ok) return failure(c.status);
        }
        joinAt(before, c, from);
        before.head = {};
        before.tail = {};
      }
      if (k + 1 == chunkCount) settle(c, size);
    }
    parsed = parseEnd;

    // The symbols known so far: those before the last chunk joined, or all.
    const bool all = parsed == chunkCount;
    const Chunk& frontier = chunks[parsed - 1];
    const std::uint64_t knownSymbols = all ? frontier.symbols + frontier.count : frontier.symbols;
    if (all && total == kNone) {
      total = knownSymbols;
      bool endsOnMatch = false;
      for (std::size_t k = chunkCount; k-- > 0;)
        if (chunks[k].count > 0) {
          endsOnMatch = chunks[k].endsOnMatch;
          break;
        }
      // A full block is cut as soon as a match fills it; a literal at the
      // very end comes after the encoder's loop and ends the last block.
      const std::uint64_t cuts = (total > 0 ? (total - 1) / kBlockSymbols : 0) +
                                 (total > 0 && total % kBlockSymbols == 0 && endsOnMatch ? 1 : 0);
      lastStart = cuts * kBlockSymbols;
    }
    // The chunks whose blocks the known symbols hold whole; a block is each
    // chunk's where its first symbol is.
    for (std::size_t k = written + segments.size(); k < chunkCount && chunks[k].known; ++k) {
      const Chunk& c = chunks[k];
      Segment s;
      s.chunk = k;
      s.first = (c.symbols + kBlockSymbols - 1) / kBlockSymbols * kBlockSymbols;
      const std::uint64_t bound = c.symbols + c.count + (k + 1 == chunkCount ? 1 : 0);
      s.blocks = s.first < bound ? (bound - s.first + kBlockSymbols - 1) / kBlockSymbols : 0;
      if (all) {
        if (s.first > lastStart) s.blocks = 0;
        else s.blocks = std::min(s.blocks, (lastStart - s.first) / kBlockSymbols + 1);
      } else if (s.blocks > 0 && s.first + s.blocks * kBlockSymbols >= knownSymbols) {
        break;
      }
      segments.push_back(std::move(s));
    }
    // A block holds the chunks it spans until it is written; where none
    // ends for that long, the input is deflated on one thread.
    const std::size_t waiting = written + segments.size();
    if (waiting < parsed && frontier.from - chunks[waiting].from > tuning.longestSegment)
      return ParallelResult::Declined;
  }
  if (counts) *counts = tally;
  return lay() && joiner.flush(true) ? ParallelResult::Done : ParallelResult::WriteFailed;
}

}  // namespace quillora::deflating
