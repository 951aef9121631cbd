// Our parse, written as blocks, is zlib's single stream byte for byte, and a
// parse begun anywhere with the window before it rejoins that stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip/deflate_parse.h"
#include "zip/deflate_test_inputs.h"

namespace quillora::test {
namespace {

using namespace deflating;

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

std::string ourStream(const std::string& input) {
  std::vector<std::uint8_t> out;
  {
    BitWriter writer(out);
    writeParsed(parseWhole(bytes(input), input.size()), bytes(input), writer);
  }
  return {out.begin(), out.end()};
}

// Copies of earlier stretches at every distance up to the window's, each of
// 3 to 40 bytes, with a literal between.
std::string copiesAtEveryDistance(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s = words(40000, seed);
  for (unsigned i = 0; s.size() < n; ++i) {
    const std::size_t distance = 1 + (i * 2654435761u) % 32768;
    const std::size_t from = s.size() - distance;
    for (unsigned k = 0; k < 3 + i % 38; ++k) s += s[from + k];
    s += static_cast<char>(g());
  }
  return s.substr(0, n);
}

// Three-byte repeats from far and near: the short far ones are not worth taking.
std::string shortRepeats(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s = randomBytes(9000, seed);
  while (s.size() < n) {
    const std::size_t distance = g() % 2 ? 4000 + g() % 200 : 4090 + g() % 10;
    s += s.substr(s.size() - distance, 3) + randomBytes(1 + g() % 5, static_cast<unsigned>(s.size()));
  }
  return s.substr(0, n);
}

// Random bytes with a short copy every thousand or so from near the far
// limit of a match's reach.
std::string farCopies(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s = randomBytes(40000, seed);
  while (s.size() < n) {
    const std::size_t distance = 31000 + g() % 1507;
    s += s.substr(s.size() - distance, 3 + g() % 6) + randomBytes(500 + g() % 1000, static_cast<unsigned>(s.size()));
  }
  return s.substr(0, n);
}

// A period of `p` bytes repeated: matches at exactly that distance, long runs of 258.
std::string periodic(std::size_t n, std::size_t p, unsigned seed) {
  const std::string unit = randomBytes(p, seed);
  std::string s;
  while (s.size() < n) s += unit;
  return s.substr(0, n);
}

// A match of `first` bytes, then at the next byte a longer one whose only
// copy lies behind `decoys` shorter candidates in its chain: whether it is
// taken shows the lazy search's limits.
std::string betteredLazily(unsigned first, unsigned decoys, unsigned seed) {
  const std::string x = randomBytes(300, seed);
  std::string s = static_cast<char>(x[0] ^ 1) + x.substr(1, 250) + randomBytes(100, seed + 1);
  for (unsigned i = 0; i < decoys; ++i) s += randomBytes(16, seed + 2 + i) + x.substr(1, 3);
  s += randomBytes(50, seed + 1000) + x.substr(0, first) + static_cast<char>(x[first] ^ 1);
  return s + randomBytes(50, seed + 1001) + x.substr(0, 250) + randomBytes(50, seed + 1002);
}

std::vector<std::pair<std::string, std::string>> inputs() {
  const std::string text = words(3 << 20, 1);
  std::string runs;
  for (unsigned i = 0; runs.size() < 600000; ++i) runs.append(1 + i * 37 % 3000, static_cast<char>(i % 3));
  // Many candidates per hash: walks stop at the chain limit, and after a long
  // match at a quarter of it.
  std::string fewSymbols;
  std::mt19937 g(5);
  for (unsigned i = 0; fewSymbols.size() < 700000; ++i) fewSymbols += static_cast<char>('a' + g() % (i / 50000 % 2 ? 2 : 4));
  return {
      {"empty", ""},
      {"one byte", "x"},
      {"two bytes", "xy"},
      {"three equal bytes", "aaa"},
      {"a short phrase", "theme packages, theme packages"},
      {"a match to the very end", "abcdefabcdefabcdef"},
      {"text", text},
      {"random bytes", randomBytes(1 << 20, 2)},
      {"text and random in turns", islands(2 << 20, 100000)},
      {"text and random in short turns", islands(600000, 5000)},
      {"runs of one byte", runs},
      {"few distinct bytes", fewSymbols},
      {"a match of 31 bettered from deep in the chain", betteredLazily(31, 300, 18)},
      {"a match of 32 not bettered from deep in the chain", betteredLazily(32, 300, 19)},
      {"a match of 127 bettered", betteredLazily(127, 0, 20)},
      {"a match of 128 not bettered", betteredLazily(128, 0, 21)},
      {"copies at every distance", copiesAtEveryDistance(900000, 3)},
      {"three-byte repeats near the far limit", shortRepeats(300000, 4)},
      {"a period just inside the reach", periodic(200000, 32506, 6)},
      {"a period just past the reach", periodic(200000, 32507, 7)},
      {"a period of the window", periodic(200000, 32768, 8)},
      {"a period of one", std::string(100000, 'q')},
      {"ends inside a long match", periodic(65536 + 200, 700, 9)},
      {"window size", text.substr(0, 32768)},
      {"window size and one", text.substr(0, 32769)},
      {"twice the window", text.substr(0, 65536)},
      {"twice the window less the lookahead", text.substr(0, 65536 - 262)},
      {"twice the window less the lookahead and one", text.substr(0, 65536 - 261)},
      {"twice the window and one", text.substr(0, 65537)},
      {"random of twice the window", randomBytes(65536, 10)},
      {"random then text to the end", randomBytes(70000, 11) + text.substr(0, 200000)},
      // Long text leaves random bytes to a search that starts afresh there.
      {"far copies in random bytes after long text", text.substr(0, 1 << 20) + farCopies(1 << 20, 22) + text.substr(0, 300000)},
  };
}

TEST(DeflateParse, WritesZlibsStreamByteForByte) {
  for (const auto& [name, input] : inputs()) {
    SCOPED_TRACE(name);
    const std::string expected = oneStream(input, input.size() + 1);
    const std::string ours = ourStream(input);
    ASSERT_EQ(ours.size(), expected.size());
    EXPECT_TRUE(ours == expected) << "first difference at byte "
                                  << std::mismatch(ours.begin(), ours.end(), expected.begin()).first - ours.begin();
    // The writer feeds zlib in pieces; that changes nothing.
    EXPECT_TRUE(oneStream(input) == expected);
  }
}

// Sizes on either side of every place the window slides, ending a parse there.
TEST(DeflateParse, EndsAsZlibDoesNearEverySlide) {
  const std::string text = words(200000, 12) + randomBytes(200000, 13);
  for (std::size_t slide = 65536 - 262; slide < 400000; slide += 32768)
    for (std::size_t n : {slide - 300, slide - 258, slide - 1, slide, slide + 1, slide + 257}) {
      SCOPED_TRACE(n);
      const std::string input = text.substr(0, n);
      EXPECT_TRUE(ourStream(input) == oneStream(input, n + 1));
    }
}

// A parse begun at any position with the window before it meets the single
// stream's parse at a clean point soon after, and from there they agree.
TEST(DeflateParse, APrimedStartRejoinsTheSingleStream) {
  for (const std::string& input : {words(1 << 20, 14), islands(1 << 20, 60000), copiesAtEveryDistance(1 << 20, 15)}) {
    const ParsedSymbols whole = parseWhole(bytes(input), input.size());
    ParsedSymbols allClean;
    ASSERT_TRUE(parseLazy({bytes(input), input.size(), 0, input.size()}, 0, input.size(), allClean, 0, input.size()));
    ASSERT_TRUE(allClean.symbols == whole.symbols);
    for (std::uint64_t from : {std::uint64_t{1}, std::uint64_t{32767}, std::uint64_t{32768 + 32506 + 3}, std::uint64_t{300001},
                               std::uint64_t{777777}}) {
      SCOPED_TRACE(from);
      const std::uint64_t held = from - std::min<std::uint64_t>(from, 32768);
      const ParseInput in{bytes(input) + held, input.size() - held, held, input.size()};
      ParsedSymbols part;
      ASSERT_TRUE(parseLazy(in, from, from + 100000, part, from, from + 40000));
      // The first point where both carry nothing over.
      std::uint64_t meet = 0;
      for (std::uint64_t p : part.clean)
        if (std::binary_search(allClean.clean.begin(), allClean.clean.end(), p)) {
          meet = p;
          break;
        }
      ASSERT_NE(meet, 0u);
      EXPECT_LT(meet - from, 4096u);
      auto after = [&](const ParsedSymbols& s, std::uint64_t start) {
        std::vector<Symbol> out;
        std::uint64_t at = start;
        for (Symbol sym : s.symbols) {
          if (at >= meet && at < from + 90000) out.push_back(sym);
          at += symbolLength(sym);
        }
        return out;
      };
      const std::vector<Symbol> ours = after(part, from), theirs = after(whole, 0);
      EXPECT_GT(ours.size(), 1000u);
      EXPECT_TRUE(ours == theirs);
    }
  }
}

TEST(DeflateParse, RefusesInputItDoesNotHold) {
  const std::string input = words(100000, 16);
  ParsedSymbols out;
  // Without the window before the start, or the lookahead past the stop.
  EXPECT_FALSE(parseLazy({bytes(input) + 10000, input.size() - 10000, 10000, input.size()}, 40000, 50000, out));
  EXPECT_FALSE(parseLazy({bytes(input), 50000, 0, input.size()}, 0, 50000, out));
  EXPECT_TRUE(parseLazy({bytes(input), 50262, 0, input.size()}, 0, 50000, out));
}

}  // namespace
}  // namespace quillora::test
