#include "zip/deflate_parallel.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "zip/deflate_direct.h"
#include "zip/deflate_stream.h"
#include "zip/deflate_joiner.h"
#include "zip/deflate_lazy.h"
#include "zip/deflate_replay.h"
#include "zip/deflate_symbols.h"
#include "zip/deflate_tasks.h"

namespace quillora::deflating {

namespace {

constexpr std::uint64_t kWindow = 32768;
// The farthest zlib reaches back (its window less the lookahead it keeps).
constexpr std::uint64_t kMaxDistance = kWindow - 262;
// Symbols in each block but the last, for memory level 8.
constexpr std::uint64_t kBlockSymbols = (1u << (8 + 6)) - 1;
// Input deflated first, in samples, to see whether the whole is worth spreading.
constexpr std::uint64_t kSample = 64 * 1024;
constexpr std::uint64_t kSamples = 16;
// Of the samples, those our parser is timed on too, to choose the cheaper.
constexpr std::uint64_t kTimedEvery = 4;
// Input past a stretch that its parse needs to be the single stream's to its end.
constexpr std::uint64_t kMargin = 1024;

enum class Made { Ok, ReadFailed, Failed };

// Deflates [start, end) to its finish, primed with the window before start, as
// the single stream would go on from there if its state were fresh at start.
// `input` gets the bytes read, from `start - primed`.
Made deflateFrom(const ReadAt& read, std::uint64_t start, std::uint64_t end, std::vector<std::uint8_t>& input,
                 std::size_t& primed, std::vector<std::uint8_t>& out) {
  primed = static_cast<std::size_t>(std::min(start, kWindow));
  input.resize(static_cast<std::size_t>(end - start) + primed);
  if (!input.empty() && !read(start - primed, input.data(), input.size())) return Made::ReadFailed;
  thread_local DeflateStream stream;
  z_stream* z = stream.fresh();
  if (!z) return Made::Failed;
  if (primed > 0 && deflateSetDictionary(z, input.data(), static_cast<uInt>(primed)) != Z_OK) return Made::Failed;
  out.clear();
  out.reserve(deflateBound(z, static_cast<uLong>(end - start)) + 64);
  bool given = false;
  const DeflateEnd made = deflateAll(
      z,
      [&](const std::uint8_t*& data, std::size_t& length) {
        data = input.data() + primed;
        length = given ? 0 : static_cast<std::size_t>(end - start);
        given = true;
        return true;
      },
      [&](const std::uint8_t* data, std::size_t n) {
        out.insert(out.end(), data, data + n);
        return true;
      });
  if (made != DeflateEnd::Done) return Made::Failed;
  out.shrink_to_fit();  // kept until its batch is done: only what it holds
  return Made::Ok;
}

// Positions from..to (often one) where a fresh stream primed with the window
// before would go on exactly as this one does; `symbols`: this stream's count
// of symbols before `from`, one more for each position after it.
struct Place {
  std::uint64_t from, to, symbols;
  Resume resume;  // the start of the block that holds the place
};

// Calls found(place) for the places of a stream that starts at `start`, in
// order, reading until `stop`. A place is where a match ends (the lazy parser
// then forgets all it held) or a literal with 258 literals after it: a match
// the parser put off for a longer one would have been sent within 258
// positions, so that literal was one for want of any match, again a state a
// fresh stream begins in. Literals are trusted only before `literalsEnd`.
// Returns where it stopped, or 0 for a broken stream.
template <class Found>
std::uint64_t findPlaces(const std::vector<std::uint8_t>& out, std::uint64_t start, std::uint64_t stop,
                         std::uint64_t literalsEnd, Found&& found) {
  constexpr std::uint64_t kAfter = 258;
  SymbolReader reader(out.data(), out.size());
  std::uint64_t position = start, symbols = 0, runStart = 0, runSymbols = 0;
  Resume block{start, 0, start}, runBlock = block;
  bool inRun = false;
  auto literals = [&](std::uint64_t n) {
    if (!inRun) {
      inRun = true;
      runStart = position;
      runSymbols = symbols;
      runBlock = block;
    }
    position += n;
    symbols += n;
  };
  auto endRun = [&] {
    if (!inRun) return;
    inRun = false;
    const std::uint64_t end = std::min(position, literalsEnd);
    if (end >= runStart + 1 + kAfter) found(Place{runStart + 1, end - kAfter, runSymbols + 1, runBlock});
  };
  while (position < stop) {
    const SymbolReader::Step step = reader.next();
    if (step == SymbolReader::Step::Literal) {
      literals(1);
    } else if (step == SymbolReader::Step::Match) {
      endRun();
      position += reader.length();
      ++symbols;
      found(Place{position, position, symbols, block});
    } else if (step == SymbolReader::Step::BlockStart) {
      block = {start, reader.blockStartBit(), position};
      if (reader.blockType() != 0) continue;
      // A stored block hides its symbols, but one that is not the last was
      // cut, like any other, when it reached its count: as many bytes as
      // symbols are all literals; in any other, matches go unseen.
      if (!reader.lastBlock() && reader.storedLength() == kBlockSymbols) {
        literals(kBlockSymbols);
        continue;
      }
      endRun();
      position += reader.storedLength();
      if (!reader.lastBlock()) symbols += kBlockSymbols;
    } else if (step == SymbolReader::Step::End) {
      break;
    } else if (step != SymbolReader::Step::BlockEnd) {
      return 0;
    }
  }
  endRun();
  return position;
}

// One task's parse of [start, next) and a little beyond.
struct Chunk {
  std::uint64_t start = 0, next = 0, end = 0;  // end: where its input stops
  Made made = Made::Ok;
  bool readable = true;
  std::vector<std::uint8_t> out;
  std::uint32_t crc = 0;
  std::vector<Place> head, tail;  // places near start and past next
  // Once joined to the one before it: from `from` on, its parse is the single
  // stream's, whose symbol index is this stream's plus `offset`.
  std::uint64_t from = 0;
  std::int64_t offset = 0;
};

// A place where the single stream cuts a block: a fresh stream started there
// writes the same blocks from there on.
struct Restart {
  std::uint64_t position, symbols;
  Resume resume;
};

// Literals near the end of a task's input, or of the whole, are parsed with
// less lookahead than the single stream has there.
std::uint64_t literalsEnd(const Chunk& c) { return c.end - std::min<std::uint64_t>(c.end, 600); }

void keep(std::vector<Place>& list, const Place& p, std::uint64_t from, std::uint64_t to) {
  const std::uint64_t a = std::max(p.from, from), b = std::min(p.to, to - 1);
  if (to > from && a <= b) list.push_back({a, b, p.symbols + (a - p.from), p.resume});
}

void parseChunk(const ReadAt& read, Chunk& c, std::uint64_t slack) {
  std::vector<std::uint8_t> input;
  std::size_t primed = 0;
  c.made = deflateFrom(read, c.start, c.end, input, primed, c.out);
  if (c.made != Made::Ok) return;
  c.crc = static_cast<std::uint32_t>(
      crc32_z(crc32(0, Z_NULL, 0), input.data() + primed, static_cast<z_size_t>(c.next - c.start)));
  std::vector<std::uint8_t>().swap(input);
  const std::uint64_t stop = std::min(c.next + slack + 300, c.end);
  const std::uint64_t reached = findPlaces(c.out, c.start, stop, literalsEnd(c), [&](const Place& p) {
    keep(c.head, p, c.start, c.start + slack);
    keep(c.tail, p, c.next, c.next + slack);
  });
  c.readable = reached >= std::min(c.next + slack, c.end) && reached <= c.end;
}

// Joins chunk c to the one before it at their first common place.
bool join(const Chunk& before, Chunk& c) {
  auto a = before.tail.cbegin();
  auto b = c.head.cbegin();
  while (a != before.tail.cend() && b != c.head.cend()) {
    const std::uint64_t from = std::max(a->from, b->from), to = std::min(a->to, b->to);
    if (from <= to) {
      c.from = from;
      c.offset = static_cast<std::int64_t>(a->symbols + (from - a->from)) + before.offset -
                 static_cast<std::int64_t>(b->symbols + (from - b->from));
      return true;
    }
    if (a->to < b->to) ++a;
    else ++b;
  }
  return false;
}

// The restarts in (c.from, until] of chunk c's exact stretch.
bool findRestarts(const Chunk& c, std::uint64_t until, std::uint64_t size, std::vector<Restart>& found) {
  const std::uint64_t reached =
      findPlaces(c.out, c.start, std::min(until + 300, c.end), literalsEnd(c), [&](const Place& p) {
        const std::int64_t first = static_cast<std::int64_t>(p.symbols) + c.offset;
        if (first < 0) return;
        // The first position in the place whose symbol count fills a block.
        const std::uint64_t rest = static_cast<std::uint64_t>(first) % kBlockSymbols;
        for (std::uint64_t at = p.from + (rest == 0 ? 0 : kBlockSymbols - rest); at <= p.to; at += kBlockSymbols)
          if (at > c.from && at <= until && at < size && at > 0)
            found.push_back({at, static_cast<std::uint64_t>(first) + (at - p.from), p.resume});
      });
  return reached >= until;
}

// Blocks of the single stream from `start`, written by one task.
struct Segment {
  std::uint64_t start = 0, end = 0, blocks = 0;  // blocks: how many to take; the last segment takes all
  bool last = false;
  Made made = Made::Ok;
  bool consistent = false, reparsed = false;
  std::vector<Parse> parses;  // whose symbols it is written from
  Resume resume;              // where the first of them is read from
  std::vector<std::uint8_t> out;
  std::vector<LaidBlock> taken;
};

Segment segment(std::uint64_t start, std::uint64_t end, std::uint64_t blocks, bool last) {
  Segment s;
  s.start = start;
  s.end = end;
  s.blocks = blocks;
  s.last = last;
  return s;
}

// Writes the segment from the parses' symbols; where they are hidden, or the
// parses fall short, it is deflated again from its start.
void encodeSegment(const ReadAt& read, std::uint64_t size, Segment& s) {
  const Replayed replayed =
      replayBlocks(s.parses, s.resume, s.start, s.last ? size : s.end, s.blocks, s.last, read, s.out, s.taken);
  std::vector<Parse>().swap(s.parses);
  if (replayed == Replayed::Done || replayed == Replayed::ReadFailed) {
    s.consistent = replayed == Replayed::Done;
    if (replayed == Replayed::ReadFailed) s.made = Made::ReadFailed;
    return;
  }
  s.reparsed = true;
  s.taken.clear();
  std::vector<std::uint8_t> input;
  std::size_t primed = 0;
  s.made = deflateFrom(read, s.start, s.last ? size : std::min(s.end + kMargin, size), input, primed, s.out);
  if (s.made != Made::Ok) return;
  std::vector<std::uint8_t>().swap(input);
  SymbolReader reader(s.out.data(), s.out.size());
  std::uint64_t position = s.start, blockStart = s.start, symbols = 0;
  for (;;) {
    const SymbolReader::Step step = reader.next();
    if (step == SymbolReader::Step::BlockStart) {
      blockStart = position;
      symbols = 0;
      if (reader.blockType() == 0) position += reader.storedLength();
    } else if (step == SymbolReader::Step::Literal) {
      ++position;
      ++symbols;
    } else if (step == SymbolReader::Step::Match) {
      position += reader.length();
      ++symbols;
    } else if (step == SymbolReader::Step::BlockEnd) {
      const bool stored = reader.blockType() == 0;
      const LaidBlock b{reader.blockStartBit(), reader.bitPosition(), reader.storedOffset(), reader.storedLength(),
                        stored, reader.lastBlock()};
      // zlib offers a stored block only while the block's start is in its
      // window, and streams begun at different places slide theirs at
      // different times. A block of 16383 symbols longer than the window
      // always deflates to less than its size, so this never happens in
      // practice; should it, the bytes might differ, so decline.
      const std::uint64_t span = position - blockStart;
      if (span > kMaxDistance && (stored || span + 4 <= (b.endBit - b.startBit + 7) / 8)) return;
      const bool full = stored || symbols == kBlockSymbols;
      if (s.last) {
        if (!b.last && !full) return;
        s.taken.push_back(b);
        if (b.last) {
          s.consistent = position == size && reader.next() == SymbolReader::Step::End;
          return;
        }
      } else {
        if (b.last || !full) return;
        s.taken.push_back(b);
        if (s.taken.size() == s.blocks) {
          s.consistent = position == s.end;
          return;
        }
      }
      if (position > (s.last ? size : s.end)) return;
    } else {
      return;
    }
  }
}

ParallelResult failure(Made made) { return made == Made::ReadFailed ? ParallelResult::ReadFailed : ParallelResult::Declined; }

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A parse that only counts, to time our parser on a sample.
struct CountingSink {
  std::size_t symbols = 0;
  bool clean(std::uint64_t) { return false; }
  void literal(std::uint64_t, std::uint64_t, bool) { ++symbols; }
  void match(std::uint64_t, unsigned, unsigned, std::uint64_t) { ++symbols; }
};

}  // namespace

// Data that hardly shrinks is stored in blocks that hide where its rare
// matches fall, so zlib's parses could seldom be joined there: our own
// parser shows them. Elsewhere either parser serves, and which costs less
// depends on the data (zlib's walks long hash chains faster, ours spares
// reading zlib's output back three times), so a quarter of the samples are
// parsed by both and timed. The bytes are the same either way. Samples
// across the whole input, about a thirty-second of it together (one sample
// below two megabytes), each long enough to see a repeat from as far back as
// zlib looks.
PhaseOne measureInput(std::uint64_t size, const ReadAt& read, unsigned threads, const Spawn& spawn) {
  const std::uint64_t count = std::clamp<std::uint64_t>(size / (32 * kSample), 1, kSamples);
  const std::uint64_t length = std::min(size, kSample);
  std::atomic<bool> failed{false}, stored{false};
  std::vector<double> zlibCost(count, 0), ownCost(count, 0);
  const Spawn inline_ = [](std::function<void()> task) { task(); };
  forEach(count, spawn ? threads : 1, spawn ? spawn : inline_, [&](std::size_t i) {
    // One at the middle of each of `count` equal stretches.
    const std::uint64_t middle = size / (2 * count) * (2 * i + 1);
    const std::uint64_t start = std::min(middle - std::min(middle, length / 2), size - length);
    std::vector<std::uint8_t> input, out;
    std::size_t primed = 0;
    const double began = threadSeconds();
    if (deflateFrom(read, start, start + length, input, primed, out) != Made::Ok) {
      failed = true;
      return;
    }
    const double deflated = threadSeconds();
    SymbolReader reader(out.data(), out.size());
    for (auto step = reader.next(); step != SymbolReader::Step::End && step != SymbolReader::Step::Error;
         step = reader.next())
      if (step == SymbolReader::Step::BlockStart && reader.blockType() == 0) {
        stored = true;
        return;
      }
    if (i % kTimedEvery != 0) return;
    const double readBack = threadSeconds();
    const std::uint64_t end = start + length;
    const std::uint64_t until = end == size ? end : end - std::min<std::uint64_t>(length, 262);
    CountingSink sink;
    std::uint64_t reached = 0;
    lazyParse({input.data(), input.size(), start - primed, size}, start, until, sink, reached);
    const double parsed = threadSeconds();
    // zlib's chunks are read back for their places, their restarts and their blocks.
    zlibCost[i] = (deflated - began) + 3 * (readBack - deflated);
    ownCost[i] = (parsed - readBack) * static_cast<double>(length) /
                 static_cast<double>(std::max<std::uint64_t>(until - start, 1));
  });
  if (failed || stored) return PhaseOne::Own;
  // Too few samples to time: what zlib's parse costs is known best.
  if (count < kTimedEvery) return PhaseOne::Zlib;
  double zlib = 0, own = 0;
  for (std::size_t i = 0; i < count; ++i) {
    zlib += zlibCost[i];
    own += ownCost[i];
  }
  // Ours writes its blocks from matches spread over a few chunks, a few
  // percent more than the samples show.
  return own * 1.05 <= zlib ? PhaseOne::Own : PhaseOne::Zlib;
}

ParallelResult deflateParallel(std::uint64_t size, const ReadAt& read, const WriteOut& write, unsigned threads,
                               const Spawn& spawn, std::uint32_t& crc, const ParallelTuning& tuning,
                               ParallelCounts* counts) {
  if (threads == 0) threads = 1;
  const std::uint64_t round = tuning.round > 0 ? tuning.round : 16u << 20;
  const ChunkPlan plan = planChunks(round, size, threads, tuning);
  const std::uint64_t chunk = plan.chunk;
  const std::size_t chunkCount = plan.count, perRound = plan.perRound;
  const std::uint64_t slack = std::min<std::uint64_t>(tuning.slack, chunk / 2);
  const std::uint64_t segmentTarget = tuning.segment > 0 ? tuning.segment : chunk / 2;
  PhaseOne parse = tuning.parse;
  if (parse == PhaseOne::Measured) parse = measureInput(size, read);
  if (parse == PhaseOne::Own) return deflateDirect(size, read, write, threads, spawn, crc, tuning, counts);
  if (counts) *counts = {chunkCount, 0, 0, PhaseOne::Zlib, 0};

  std::vector<Chunk> chunks(chunkCount);
  for (std::size_t k = 0; k < chunkCount; ++k) {
    chunks[k].start = k * chunk;
    chunks[k].next = k + 1 < chunkCount ? (k + 1) * chunk : size;
    chunks[k].end = k + 1 < chunkCount ? std::min(chunks[k].next + slack + kMargin, size) : size;
  }
  crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  BitJoiner joiner(write);
  std::uint64_t segmentStart = 0, segmentSymbols = 0;
  Resume segmentResume;
  std::size_t scanned = 0;
  std::vector<Parse> open;  // parses not yet written from to their ends
  std::vector<Segment> segments;
  // Chunks [scanned, scanEnd) have joined their neighbours and are read for
  // their restarts in the next batch.
  std::size_t scanEnd = 0;
  auto cut = [&](std::uint64_t end, std::uint64_t blocks, bool isLast) {
    Segment s = segment(segmentStart, end, blocks, isLast);
    s.resume = segmentResume;
    for (const Parse& p : open)
      if (p.from < end && p.until > segmentStart) s.parses.push_back(p);
    segments.push_back(std::move(s));
    segmentStart = end;
    std::erase_if(open, [&](const Parse& p) { return p.until <= segmentStart; });
  };
  for (std::size_t first = 0;;) {
    const std::size_t last = std::min(chunkCount, first + perRound);
    // Each batch parses a round of chunks, reads the round before for its
    // restarts and writes the segments found in the one before that, so that
    // the threads wait for each other once a round.
    enum class Kind { Parse, Scan, Write };
    struct Task {
      std::uint64_t cost;
      std::size_t index;
      Kind kind;
    };
    std::vector<Task> tasks;
    for (std::size_t k = first; k < last; ++k) tasks.push_back({chunks[k].end - chunks[k].start, k, Kind::Parse});
    for (std::size_t k = scanned; k < scanEnd; ++k) tasks.push_back({(chunks[k].next - chunks[k].start) / 8, k, Kind::Scan});
    for (std::size_t j = 0; j < segments.size(); ++j)
      tasks.push_back({(segments[j].end - segments[j].start) / 4, j, Kind::Write});
    // The costliest first, so that the batch ends on short tasks.
    std::stable_sort(tasks.begin(), tasks.end(), [](const Task& x, const Task& y) { return x.cost > y.cost; });
    std::vector<std::vector<Restart>> found(scanEnd - scanned);
    std::atomic<bool> consistent{true};
    forEach(tasks.size(), threads, spawn, [&](std::size_t i) {
      const Task& t = tasks[i];
      if (t.kind == Kind::Write) {
        encodeSegment(read, size, segments[t.index]);
      } else if (t.kind == Kind::Parse) {
        parseChunk(read, chunks[t.index], slack);
      } else {
        const std::size_t k = t.index;
        const std::uint64_t until = k + 1 < chunkCount ? chunks[k + 1].from : size;
        if (!findRestarts(chunks[k], until, size, found[k - scanned])) consistent = false;
      }
    });
    for (Segment& s : segments) {
      if (s.made != Made::Ok || !s.consistent) return failure(s.made);
      for (const LaidBlock& b : s.taken) joiner.block(s.out.data(), b);
      std::vector<std::uint8_t>().swap(s.out);
      if (!joiner.flush(false)) return ParallelResult::WriteFailed;
    }
    if (counts) {
      counts->segments += segments.size();
      for (const Segment& s : segments) counts->reparsed += s.reparsed ? 1 : 0;
    }
    segments.clear();
    if (!consistent) return ParallelResult::Declined;

    if (scanEnd > scanned) {
      // Each chunk's parse is kept until the segments written from it are done.
      for (std::size_t k = scanned; k < scanEnd; ++k) {
        Chunk& c = chunks[k];
        open.push_back({std::make_shared<const std::vector<std::uint8_t>>(std::move(c.out)), c.start, c.from,
                        k + 1 < chunkCount ? chunks[k + 1].from : size});
        std::vector<std::uint8_t>().swap(c.out);
      }
      for (const std::vector<Restart>& restarts : found)
        for (const Restart& r : restarts)
          if (r.position - segmentStart >= segmentTarget) {
            cut(r.position, (r.symbols - segmentSymbols) / kBlockSymbols, false);
            segmentSymbols = r.symbols;
            segmentResume = r.resume;
          }
      const bool final = scanEnd == chunkCount;
      const std::uint64_t frontier = final ? size : chunks[scanEnd].from;
      // Memory held by one segment is bounded; data with no place to cut for
      // that long is deflated on one thread.
      if (frontier - segmentStart > tuning.longestSegment) return ParallelResult::Declined;
      if (final) cut(size, 0, true);
      scanned = scanEnd;
    }
    if (first == chunkCount) {
      if (segments.empty()) break;
      continue;
    }

    for (std::size_t k = first; k < last; ++k) {
      Chunk& c = chunks[k];
      if (c.made != Made::Ok || !c.readable) return failure(c.made);
      crc = static_cast<std::uint32_t>(crc32_combine(crc, c.crc, static_cast<z_off_t>(c.next - c.start)));
      if (k > 0 && !join(chunks[k - 1], c)) {
        // Where the neighbours share no place (long matches out of step, as in
        // runs of one byte), the chunk is parsed again from the last place of
        // the one before, which is the single stream's.
        const Chunk& before = chunks[k - 1];
        if (before.tail.empty()) return ParallelResult::Declined;
        const Place& lastPlace = before.tail.back();
        const Restart restart{lastPlace.to, lastPlace.symbols + (lastPlace.to - lastPlace.from), {}};
        const std::uint32_t ownCrc = c.crc;
        c.start = restart.position;
        c.head.clear();
        c.tail.clear();
        parseChunk(read, c, slack);
        if (c.made != Made::Ok || !c.readable) return failure(c.made);
        c.crc = ownCrc;
        c.from = c.start;
        c.offset = static_cast<std::int64_t>(restart.symbols) + before.offset;
      }
      // Places serve only to join neighbours: memory stays flat however long the input.
      std::vector<Place>().swap(c.head);
      if (k > 0) std::vector<Place>().swap(chunks[k - 1].tail);
    }
    // A chunk's restarts are known once the one after it has joined.
    scanEnd = last == chunkCount ? chunkCount : last - 1;
    first = last;
  }
  return joiner.flush(true) ? ParallelResult::Done : ParallelResult::WriteFailed;
}

}  // namespace quillora::deflating
