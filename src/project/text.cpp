/*
 * Searches, cuts, lower-cases, trims and compares byte strings in which a byte with the high bit
 * set takes the next one with it. The searches and the trim share one forward scan, since only
 * stepping from a known boundary tells a lead byte from a second byte. Cutting works on plain byte
 * counts, so callers pass positions that lie on boundaries. The block functions treat their data
 * as raw bytes without pairs.
 */
#include "project/text.h"

#include <algorithm>
#include <cstring>

namespace quillora {

namespace {

// A four-byte GB18030 character such as 81 30 81 30 passes as two pairs, because its third byte
// has the high bit set too.
bool startsCharacterPair(unsigned char byte) { return (byte & 0x80) != 0; }

// Every scan position of the text, in order: one byte, or two from a lead byte.
template <typename Visit>
void forEachScanPosition(const Text& text, int start, Visit visit) {
  const int n = static_cast<int>(text.size());
  // The start is 1-based, must be at least 1 and is taken as a boundary: from the middle of a
  // pair, the whole scan would be out of step.
  int i = start - 1;
  while (i < n) {
    if (!visit(i)) return;
    // A lead byte that ends the text carries i to n + 1, so the loop tests for less than n, not
    // for equality.
    i += startsCharacterPair(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
}

bool matchesAt(const Text& text, const Text& pattern, int index) {
  // The length test comes first and keeps memcmp within the text.
  return index + pattern.size() <= text.size() &&
         std::memcmp(text.data() + index, pattern.data(), pattern.size()) == 0;
}

}  // namespace

int textLength(const Text& text) { return static_cast<int>(text.size()); }

int textFind(const Text& text, const Text& pattern, int start) {
  if (start < 1) start = 1;
  if (start > textLength(text)) return -1;
  if (pattern.empty()) return 1;
  int found = -1;
  forEachScanPosition(text, start, [&](int i) {
    if (matchesAt(text, pattern, i)) {
      found = i + 1;
      return false;
    }
    return true;
  });
  return found;
}

int textFindLast(const Text& text, const Text& pattern) {
  if (text.empty()) return -1;
  if (pattern.empty()) return 1;
  int found = -1;
  // The scan runs forward to the end and keeps the latest hit. In B0 A1 A1 A1 the pattern A1 A1 is
  // found at 3; a search from the back by bytes could also stop at 2, inside a pair.
  forEachScanPosition(text, 1, [&](int i) {
    if (matchesAt(text, pattern, i)) found = i + 1;
    return true;
  });
  return found;
}

Text textLeft(const Text& text, int n) {
  if (n <= 0) return Text();
  return text.substr(0, static_cast<std::size_t>(n));
}

Text textRight(const Text& text, int n) {
  if (n <= 0) return Text();
  if (static_cast<std::size_t>(n) >= text.size()) return text;
  return text.substr(text.size() - static_cast<std::size_t>(n));
}

Text textMid(const Text& text, int start, int n) {
  // substr throws when its start lies past the end, so such a start gives an empty text here; a
  // count that is too large is merely cut.
  if (start < 1 || start > textLength(text) || n <= 0) return Text();
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n));
}

Text textLower(const Text& text) {
  Text result = text;
  const std::size_t n = result.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char byte = static_cast<unsigned char>(result[i]);
    if (startsCharacterPair(byte)) {
      // In the pair 81 41 the second byte equals "A"; lowering it to 61 would make another
      // character.
      ++i;  // the second byte of a pair is never a letter
    } else if (byte >= 'A' && byte <= 'Z') {
      result[i] = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return result;
}

Text textTrim(const Text& text) {
  // Character boundaries decide whether A1 A1 at the end is a full-width space
  // or the tail of another pair.
  struct Unit {
    std::size_t at, size;
  };
  std::vector<Unit> units;
  forEachScanPosition(text, 1, [&](int i) {
    std::size_t size = startsCharacterPair(static_cast<unsigned char>(text[i])) ? 2 : 1;
    // A lone lead byte at the end becomes a unit of size 1, so isSpace does not read a second byte
    // past the text.
    units.push_back({static_cast<std::size_t>(i), std::min(size, text.size() - i)});
    return true;
  });
  auto isSpace = [&](const Unit& u) {
    if (u.size == 1) return text[u.at] == ' ';
    return static_cast<unsigned char>(text[u.at]) == 0xA1 && static_cast<unsigned char>(text[u.at + 1]) == 0xA1;
  };
  std::size_t first = 0, last = units.size();
  while (first < last && isSpace(units[first])) ++first;
  while (last > first && isSpace(units[last - 1])) --last;
  // Blank or empty text ends here; below, at least one unit is left, so last - 1 is a valid index.
  if (first == last) return Text();
  std::size_t begin = units[first].at;
  std::size_t end = units[last - 1].at + units[last - 1].size;
  return text.substr(begin, end - begin);
}

Text textBlank(int n) { return n < 1 ? Text() : Text(static_cast<std::size_t>(n), ' '); }

int textCompare(const Text& a, const Text& b) {
  int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

ByteBlock blockLeft(const ByteBlock& block, int n) {
  if (n <= 0) return ByteBlock();
  std::size_t count = std::min(block.size(), static_cast<std::size_t>(n));
  return ByteBlock(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
}

int blockFind(const ByteBlock& block, const ByteBlock& pattern) {
  // A pattern longer than the block is refused first, so an empty block with an empty pattern gets
  // past this and is settled on the next line.
  if (pattern.size() > block.size()) return -1;
  if (pattern.empty()) return block.empty() ? -1 : 1;
  for (std::size_t i = 0; i + pattern.size() <= block.size(); ++i)
    if (std::memcmp(block.data() + i, pattern.data(), pattern.size()) == 0) return static_cast<int>(i) + 1;
  return -1;
}

int blockCompare(const std::uint8_t* a, const std::uint8_t* b, int n) {
  // Both pointers must reach n bytes; with n at zero or below neither is read.
  if (n <= 0) return 0;
  int c = std::memcmp(a, b, static_cast<std::size_t>(n));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

ByteBlock zeroBlock(int n) { return n <= 0 ? ByteBlock() : ByteBlock(static_cast<std::size_t>(n), 0); }

ByteBlock blockOf(const Text& text) { return ByteBlock(text.begin(), text.end()); }

}  // namespace quillora
