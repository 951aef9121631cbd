// A large input deflated on many threads is exactly the stream zlib writes for
// it on one, or is declined, never something else, whichever parser finds
// the chunks' symbols.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zip/deflate_parallel.h"
#include "zip/deflate_symbols.h"
#include "zip/deflate_test_inputs.h"
#include "zip/zip_pool.h"

namespace quillora::test {
namespace {

using deflating::ParallelResult;

struct Outcome {
  ParallelResult result;
  std::string bytes;
  std::uint32_t crc = 0;
  deflating::ParallelCounts counts;
};

Outcome parallel(const std::string& input, unsigned threads, const deflating::ParallelTuning& tuning) {
  WorkPool pool(threads);
  Outcome o;
  o.result = deflating::deflateParallel(
      input.size(),
      [&](std::uint64_t at, std::uint8_t* to, std::size_t n) {
        if (at + n > input.size()) return false;
        std::memcpy(to, input.data() + at, n);
        return true;
      },
      [&](const std::uint8_t* data, std::size_t n) {
        o.bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
      },
      threads, [&](std::function<void()> task) { pool.submit(std::move(task)); }, o.crc, tuning, &o.counts);
  return o;
}

std::string xml(std::size_t n) {
  std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
  for (int i = 0; s.size() < n; ++i)
    s += "  <color name=\"text_" + std::to_string(i * 7919 % 4001) + "\">#" + std::to_string(10 + i % 90) +
         "ff" + std::to_string(i % 1000) + "</color>\n";
  return s.substr(0, n);
}

// The blocks of a stream, and how many of them are stored.
std::pair<std::size_t, std::size_t> blocks(const std::string& stream) {
  deflating::SymbolReader reader(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
  std::size_t all = 0, stored = 0;
  for (auto step = reader.next(); step != deflating::SymbolReader::Step::End; step = reader.next()) {
    EXPECT_NE(step, deflating::SymbolReader::Step::Error);
    if (step == deflating::SymbolReader::Step::Error) break;
    if (step == deflating::SymbolReader::Step::BlockStart) {
      ++all;
      if (reader.blockType() == 0) ++stored;
    }
  }
  return {all, stored};
}

enum class Expect { Done, Declined, Either };

struct Case {
  const char* name;
  std::string input;
  Expect expect;  // whether the parallel deflate takes it
  // Incompressible for longer than chunks smaller than this: they cannot meet there.
  std::size_t declinesBelow = 0;
  // Stretches the parses store, hiding their symbols: deflated again there.
  bool hidden = false;
};

// The symbols of a stream, and whether the last is a literal.
std::pair<std::size_t, bool> symbols(const std::string& stream) {
  deflating::SymbolReader reader(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
  std::size_t n = 0;
  bool literal = false;
  for (auto step = reader.next(); step != deflating::SymbolReader::Step::End; step = reader.next()) {
    if (step == deflating::SymbolReader::Step::Error) return {0, false};
    if (step == deflating::SymbolReader::Step::Literal || step == deflating::SymbolReader::Step::Match) {
      ++n;
      literal = step == deflating::SymbolReader::Step::Literal;
    }
    if (step == deflating::SymbolReader::Step::BlockStart && reader.blockType() == 0) return {0, false};
  }
  return {n, literal};
}

// Text, then bytes that seldom repeat three in a row, as many as make the
// stream's symbols fill its blocks exactly, then a copy from near the end when
// `endOnMatch`: a last symbol that is a literal ends the last block, a match
// is followed by an empty one.
std::string fillsItsBlocks(const std::string& text, bool endOnMatch) {
  std::size_t tail = 100;
  for (int attempt = 0; attempt < 40; ++attempt) {
    std::string s = text;
    for (std::size_t i = 0; s.size() < text.size() + tail; ++i) {
      s += static_cast<char>(i & 255);
      s += static_cast<char>(1 + (i >> 8));
    }
    s.resize(text.size() + tail);
    if (endOnMatch) s += s.substr(s.size() - 1000, 40);
    const auto [count, literal] = symbols(oneStream(s));
    const std::size_t rest = count % 16383;
    if (count > 0 && rest == 0 && literal != endOnMatch) return s;
    tail += rest == 0 ? 1 : 16383 - rest;
  }
  ADD_FAILURE() << "no length fills the blocks";
  return text;
}

std::vector<Case> cases() {
  constexpr std::size_t chunk = 64 * 1024;
  const std::string block = randomBytes(32000, 5);
  std::string farBack, atTheLimit;
  // Each copy matches the one 32000 bytes (or the farthest zlib reaches, 32506) before it.
  for (int i = 0; i < 24; ++i) farBack += block + std::to_string(i);
  const std::string limit = randomBytes(32506 - 1, 6);
  for (int i = 0; i < 20; ++i) atTheLimit += limit + static_cast<char>('a' + i % 2);
  std::string runs;
  for (int i = 0; runs.size() < 700000; ++i) runs += std::string(1000 + 37 * (i % 50), static_cast<char>('A' + i % 3));
  const std::string text = words(900000, 1);
  // Every chunk edge opens 4200 incompressible bytes, more than the least slack,
  // in blocks that still compress: the parses meet within runs of literals.
  std::string literalEdges;
  for (unsigned i = 0; literalEdges.size() < 900000; ++i) literalEdges += randomBytes(4200, 50 + i) + words(8192 - 4200, i);
  std::string repeated;
  while (repeated.size() < 700000) repeated += "The quick brown fox jumps over the lazy dog. ";
  // Random bytes with a short copy from up to 30000 bytes back now and then:
  // stored blocks that still hold matches.
  std::string sparse = randomBytes(900000, 7);
  std::mt19937 g(8);
  for (std::size_t at = 40000; at + 40 < sparse.size(); at += 3000 + g() % 4000)
    sparse.replace(at, 12 + g() % 20, sparse.substr(at - 100 - g() % 29900, 32), 0, 12 + g() % 20);
  // Random and text in turns, every change on a chunk edge or a byte off it.
  std::string edges;
  for (unsigned i = 0; edges.size() < 900000; ++i) {
    const std::string part = i % 2 ? words(chunk, i) : randomBytes(chunk, 60 + i);
    edges += part.substr(0, chunk + (i % 3) - 1);
  }
  return {
      {"repetitive text", repeated, Expect::Done},
      {"word text", text, Expect::Done},
      {"xml", xml(800000), Expect::Done},
      {"random bytes", randomBytes(600000, 2), Expect::Declined},
      {"random bytes with sparse copies", sparse, Expect::Either, 0, true},
      {"random and text changing at chunk edges", edges, Expect::Either, 0, true},
      {"random bytes, a byte past a chunk edge", randomBytes(4 * chunk + 1, 9), Expect::Declined},
      {"random bytes, a byte past a block", randomBytes(16384, 10), Expect::Either, 0, true},
      {"random with text islands", islands(900000, chunk), Expect::Either, 0, true},
      {"literals across chunk edges", literalEdges, Expect::Done},
      {"runs of one byte", runs, Expect::Done},
      {"references beyond 32 KiB", farBack, Expect::Done, 32000, true},
      {"references at the farthest distance", atTheLimit, Expect::Done, 32506, true},
      {"ends on a chunk edge", text.substr(0, 10 * chunk), Expect::Done},
      {"one byte past a chunk edge", text.substr(0, 10 * chunk + 1), Expect::Done},
      {"one byte short of a chunk edge", text.substr(0, 10 * chunk - 1), Expect::Done},
      {"shorter than a chunk", text.substr(0, chunk - 100), Expect::Done},
      {"blocks filled, a literal last", fillsItsBlocks(text.substr(0, 300000), false), Expect::Done},
      {"blocks filled, a match last", fillsItsBlocks(text.substr(0, 300000), true), Expect::Done},
  };
}

TEST(DeflateParallel, WritesTheBytesOfOneStreamOrDeclines) {
  deflating::ParallelTuning small;
  small.chunk = 64 * 1024;
  small.slack = 8 * 1024;
  small.segment = 48 * 1024;
  small.round = 256 * 1024;
  small.longestSegment = 1 << 20;
  deflating::ParallelTuning tiny = small;
  tiny.chunk = 24 * 1024;
  tiny.slack = 4 * 1024;
  tiny.segment = 1;  // a segment at every place to cut
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string expected = oneStream(c.input);
    // How the input is handed to zlib changes nothing.
    ASSERT_EQ(oneStream(c.input, c.input.size() + 1), expected);
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(c.input.data()), static_cast<uInt>(c.input.size())));
    for (const deflating::PhaseOne parse : {deflating::PhaseOne::Zlib, deflating::PhaseOne::Own})
      for (unsigned threads : {1u, 2u, 3u, 15u})
        for (deflating::ParallelTuning tuning : {small, tiny}) {
          tuning.parse = parse;
          const bool own = parse == deflating::PhaseOne::Own;
          SCOPED_TRACE(std::string(own ? "our parser, " : "zlib's parser, ") + std::to_string(threads) +
                       " threads, chunks of " + std::to_string(tuning.chunk));
          const Outcome o = parallel(c.input, threads, tuning);
          // Our parser shows every symbol, so it takes every input.
          const Expect expect = own ? Expect::Done : tuning.chunk < c.declinesBelow ? Expect::Declined : c.expect;
          if (expect != Expect::Either) {
            EXPECT_EQ(o.result, expect == Expect::Done ? ParallelResult::Done : ParallelResult::Declined);
          }
          if (o.result != ParallelResult::Done) continue;
          EXPECT_EQ(o.counts.parse, parse);
          EXPECT_TRUE(o.bytes == expected) << "differs from byte " << [&] {
            std::size_t i = 0;
            while (i < o.bytes.size() && i < expected.size() && o.bytes[i] == expected[i]) ++i;
            return i;
          }() << " of " << expected.size();
          EXPECT_EQ(o.crc, crc);
          // Written from the parses' symbols, unless zlib's hid them.
          if (!c.hidden || own) {
            EXPECT_EQ(o.counts.reparsed, 0u);
          }
          // Enough blocks, and the input is cut into segments.
          if (blocks(expected).first >= 8 && c.input.size() >= 8 * tuning.chunk) {
            EXPECT_GT(o.counts.segments, 1u);
          }
        }
  }
}

TEST(DeflateParallel, HoldsAFewRoundsOfMatchesWhateverTheLength) {
  deflating::ParallelTuning tuning;
  tuning.parse = deflating::PhaseOne::Own;
  tuning.round = 1 << 20;
  // Bytes that do not shrink hold next to no matches, only the blocks
  // written; text holds its matches, about a byte each for a round or two.
  const std::pair<const char*, std::pair<std::string, std::size_t>> cases[] = {
      {"random bytes", {randomBytes(8u << 20, 11), 2 * tuning.round + tuning.round / 2}},
      {"text", {words(8u << 20, 12), 4 * tuning.round}},
  };
  for (const auto& [name, c] : cases) {
    const auto& [input, most] = c;
    const Outcome o = parallel(input, 4, tuning);
    ASSERT_EQ(o.result, ParallelResult::Done) << name;
    EXPECT_TRUE(o.bytes == oneStream(input)) << name;
    EXPECT_GT(o.counts.mostHeld, 0u) << name;
    EXPECT_LE(o.counts.mostHeld, most) << name;
  }
}

TEST(DeflateParallel, SplicesStoredBlocksAtTheirOwnBitOffsets) {
  const std::string input = islands(900000, 64 * 1024);
  const std::string expected = oneStream(input);
  ASSERT_GT(blocks(expected).second, 4u);  // the fixture has what it is meant to show
  deflating::ParallelTuning tuning;
  tuning.chunk = 64 * 1024;
  tuning.slack = 8 * 1024;
  tuning.segment = 1;
  const Outcome o = parallel(input, 4, tuning);
  ASSERT_EQ(o.result, ParallelResult::Done);
  EXPECT_GT(o.counts.segments, 2u);
  EXPECT_TRUE(o.bytes == expected);
}

TEST(DeflateParallel, DeclinesWhatItCannotCutAndReportsFailures) {
  deflating::ParallelTuning tuning;
  tuning.chunk = 64 * 1024;
  tuning.slack = 8 * 1024;
  tuning.longestSegment = 128 * 1024;
  tuning.round = 256 * 1024;
  // Runs of one byte fill a block only every 4 MB: nowhere to cut within the bound.
  for (const deflating::PhaseOne parse : {deflating::PhaseOne::Zlib, deflating::PhaseOne::Own}) {
    tuning.parse = parse;
    EXPECT_EQ(parallel(std::string(1 << 20, 'a'), 4, tuning).result, ParallelResult::Declined);
  }

  const std::string text = words(600000, 6);
  WorkPool pool(3);
  std::uint32_t crc = 0;
  auto spawn = [&](std::function<void()> task) { pool.submit(std::move(task)); };
  auto read = [&](std::uint64_t at, std::uint8_t* to, std::size_t n) {
    if (at + n > text.size()) return false;
    std::memcpy(to, text.data() + at, n);
    return true;
  };
  for (const deflating::PhaseOne parse : {deflating::PhaseOne::Zlib, deflating::PhaseOne::Own}) {
    tuning.parse = parse;
    // The input is shorter than it was said to be.
    EXPECT_EQ(deflating::deflateParallel(text.size() + 5, read, [](const std::uint8_t*, std::size_t) { return true; },
                                       4, spawn, crc, tuning),
              ParallelResult::ReadFailed);
    EXPECT_EQ(deflating::deflateParallel(text.size(), read, [](const std::uint8_t*, std::size_t) { return false; }, 4,
                                       spawn, crc, tuning),
              ParallelResult::WriteFailed);
  }
}

// Where zlib stores, its parse hides the symbols: ours must run. Elsewhere
// the cheaper, as timed on the samples, which no test can foretell.
TEST(DeflateParallel, TakesOurParserWhereSamplesAcrossTheInputAreStored) {
  using deflating::PhaseOne;
  const std::string text = words(3u << 20, 4);
  const std::pair<const char*, std::pair<std::string, PhaseOne>> cases[] = {
      {"random bytes", {randomBytes(3u << 20, 3), PhaseOne::Own}},
      // A start that shrinks says little of what follows.
      {"text, then random bytes", {text.substr(0, 70000) + randomBytes(3u << 20, 6), PhaseOne::Own}},
      {"text with incompressible islands", {islands(3u << 20, 256 * 1024), PhaseOne::Own}},
  };
  WorkPool pool(4);
  for (const auto& [name, c] : cases)
    for (const unsigned threads : {1u, 4u}) {
      const auto& [input, parse] = c;
      std::atomic<std::size_t> read{0};
      EXPECT_EQ(deflating::measureInput(
                    input.size(),
                    [&](std::uint64_t at, std::uint8_t* to, std::size_t n) {
                      if (at + n > input.size()) return false;
                      std::memcpy(to, input.data() + at, n);
                      read += n;
                      return true;
                    },
                    threads, [&](std::function<void()> task) { pool.submit(std::move(task)); }),
                parse)
          << name << ", " << threads << " threads";
      // Measuring costs a small part of deflating it all.
      EXPECT_LE(read, input.size() / 16) << name;
    }
}

}  // namespace
}  // namespace quillora::test
