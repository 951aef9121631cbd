// Blocks written from their symbols are the blocks zlib writes for them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "zip/deflate_blocks.h"
#include "zip/deflate_symbols.h"
#include "zip/deflate_test_inputs.h"

namespace quillora::test {
namespace {

using namespace deflating;

std::vector<std::uint8_t> zlibStream(const std::vector<std::uint8_t>& input) {
  z_stream z{};
  // Negative window bits ask for a raw stream over a 32 KiB window.
  EXPECT_EQ(deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> out(deflateBound(&z, input.size()) + 64);
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct Rewritten {
  std::vector<std::uint8_t> bytes;
  // Indexed by the type number in the block header: 0 stored, 1 fixed codes, 2 dynamic codes.
  std::size_t blocks[3] = {};  // of each type
};

// Reads zlib's stream block by block and writes each again from its symbols;
// a stored block hides them, so it is copied, and the others must not be stored.
Rewritten rewrite(const std::vector<std::uint8_t>& stream) {
  Rewritten r;
  BitWriter out(r.bytes);
  SymbolReader reader(stream.data(), stream.size());
  std::vector<Symbol> symbols;
  // Input bytes the block's symbols stand for: a literal adds one and a match its length, so a
  // literal and a match of 10 make two symbols but a span of 11.
  std::size_t span = 0;
  for (;;) {
    const SymbolReader::Step step = reader.next();
    if (step == SymbolReader::Step::BlockStart) {
      symbols.clear();
      span = 0;
    } else if (step == SymbolReader::Step::Literal) {
      symbols.push_back(literalSymbol(reader.literal()));
      ++span;
    } else if (step == SymbolReader::Step::Match) {
      symbols.push_back(matchSymbol(reader.length(), reader.distance()));
      span += reader.length();
    } else if (step == SymbolReader::Step::BlockEnd) {
      ++r.blocks[reader.blockType()];
      if (reader.blockType() == 0) {
        writeStoredBlock(stream.data() + reader.storedOffset(), reader.storedLength(), reader.lastBlock(), out);
        // Goes on before writeBlock, since the symbol list is empty for a stored block.
        continue;
      }
      // Passing true lets writeBlock answer Stored. It writes nothing then, so the type check
      // below also catches a block missing from the output.
      const BlockType type = writeBlock(symbols.data(), symbols.size(), span, reader.lastBlock(), true, out);
      EXPECT_EQ(static_cast<unsigned>(type), reader.blockType());
    } else {
      EXPECT_EQ(step, SymbolReader::Step::End);
      break;
    }
  }
  // The last block may end inside a byte; this fills that byte out so the lengths can be compared.
  out.align();
  return r;
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> text(std::size_t n, unsigned seed) { return bytesOf(test::words(n, seed)); }

TEST(DeflateBlocks, WritesEachBlockAsZlibDoes) {
  // A fixed seed gives the same noise on each run, so a failing case can be repeated.
  std::mt19937 g(9);
  std::vector<std::uint8_t> random(300000), mixed, runs, distances;
  for (auto& c : random) c = static_cast<std::uint8_t>(g());
  // Text and noise in turns, so that blocks of every type follow each other.
  for (unsigned i = 0; mixed.size() < 900000; ++i) {
    // The lengths vary with i: the first turn asks for 5000 bytes of text and adds no noise, the
    // second asks for 5997 and adds 3889. Block edges thus fall at different places within the
    // turns.
    const auto t = text(5000 + i * 997 % 20000, i);
    mixed.insert(mixed.end(), t.begin(), t.end());
    for (unsigned k = i * 3889 % 40000; k > 0; --k) mixed.push_back(static_cast<std::uint8_t>(g()));
  }
  // Runs of 300, 331, 362 and so on, cycling through the byte values 0, 1 and 2.
  for (unsigned i = 0; runs.size() < 2000000; ++i) runs.insert(runs.end(), 300 + i * 31 % 7000, static_cast<std::uint8_t>(i % 3));
  // A few literals between copies from all over the window: every distance code.
  const auto base = text(40000, 3);
  distances = base;
  for (unsigned i = 0; distances.size() < 400000; ++i) {
    // The remainder is 0 to 31999, so a copy starts 1 to 32000 bytes back, inside deflate's
    // 32768-byte window.
    const std::size_t from = distances.size() - 1 - (g() % 32000);
    // Copies are 3 to 42 bytes long, 3 being deflate's shortest match. Going byte by byte lets a
    // copy overlap itself: from one byte back, it repeats the last byte.
    for (unsigned k = 0; k < 3 + i % 40; ++k) distances.push_back(distances[from + k]);
    distances.push_back(static_cast<std::uint8_t>(g()));
  }
  const struct {
    const char* name;
    std::vector<std::uint8_t> input;
  } cases[] = {
      {"empty", {}},
      {"one byte", {'x'}},
      {"a short phrase", bytesOf("theme packages, theme packages")},
      {"text", text(500000, 1)},
      {"random bytes", random},
      {"text and noise in turns", mixed},
      {"runs of one byte", runs},
      {"copies at every distance", distances},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> expected = zlibStream(c.input);
    const Rewritten r = rewrite(expected);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the whole
    // streams.
    EXPECT_TRUE(r.bytes == expected) << r.bytes.size() << " bytes against " << expected.size();
  }
  // The table shows all three types.
  const Rewritten turns = rewrite(zlibStream(mixed));
  EXPECT_GT(turns.blocks[0], 0u);
  EXPECT_GT(turns.blocks[2], 0u);
  // Thirty bytes are too few to repay the code tables a dynamic block must carry, so zlib picks
  // the fixed codes.
  EXPECT_GT(rewrite(zlibStream(bytesOf("theme packages, theme packages"))).blocks[1], 0u);
}

TEST(DeflateBlocks, StoresOnlyWhereTheBytesAreAtHand) {
  std::mt19937 g(4);
  std::vector<Symbol> noise;
  // Evenly random literals need about 8 bits each, so coding them saves nothing over storing and
  // still costs a header.
  for (int i = 0; i < 5000; ++i) noise.push_back(literalSymbol(g() & 255));
  std::vector<std::uint8_t> a, b;
  BitWriter left(a), right(b);
  EXPECT_EQ(writeBlock(noise.data(), noise.size(), noise.size(), false, true, left), BlockType::Stored);
  EXPECT_EQ(left.bitPosition(), 0u);  // nothing written: the caller stores it
  // With false for the bytes being at hand, the same symbols must be written as codes, though that
  // is longer.
  EXPECT_NE(writeBlock(noise.data(), noise.size(), noise.size(), false, false, right), BlockType::Stored);
  // More than 40000 bits for 5000 literals: the coded block is larger than the bytes themselves,
  // which is why storing won above.
  EXPECT_GT(right.bitPosition(), noise.size() * 8);
}

}  // namespace
}  // namespace quillora::test
