// The text operations every parser stands on, at positions of the fuzzer's
// choosing: results stay within the text, a found position really matches at a
// scan position, find and find last agree, and the UTF-8 conversions hold.
#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_texts.h"
#include "project/encoding.h"

namespace {

using fuzz::check;
using quillora::ByteBlock;
using quillora::Text;

// Tests the high bit alone, so it can't tell a first byte from a second. It gives a meaningful
// answer only where a character begins, and `i` must lie inside the text.
bool leads(const Text& text, std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0x80) != 0; }

// The scan positions from `start` on (1-based), stepping over two-byte characters.
std::vector<int> scanPositions(const Text& text, int start) {
  std::vector<int> positions;
  // A start below 1 counts as 1, and one past the end gives an empty list. For the bytes A1 A1 20
  // the positions are 1 and 3. A lone high byte at the end is still listed, and the step of two
  // then simply ends the loop.
  for (std::size_t i = static_cast<std::size_t>(std::max(start, 1) - 1); i < text.size(); i += leads(text, i) ? 2 : 1)
    positions.push_back(static_cast<int>(i) + 1);
  return positions;
}

bool matchesAt(const Text& text, const Text& pattern, int position) {
  // The bounds come first because `compare` throws when its offset is past the end and shortens a
  // range that runs over it.
  return position >= 1 && static_cast<std::size_t>(position - 1) + pattern.size() <= text.size() &&
         text.compare(static_cast<std::size_t>(position - 1), pattern.size(), pattern) == 0;
}

// Works out the answer by brute force and compares it with `textFind`. A match that begins on the
// second byte of a character does not count: in B0 A1 A1 A1 the pattern A1 A1 is expected at 3,
// not at 2.
void checkFind(const Text& text, const Text& pattern, int start) {
  const int found = quillora::textFind(text, pattern, start);
  const std::vector<int> scan = scanPositions(text, start);
  if (pattern.empty()) {
    // An empty pattern is found at 1 whatever the start, as long as a scan position is left from
    // there: in "ab" a start of 2 gives 1, a start of 3 gives -1.
    check(found == (scan.empty() ? -1 : 1), "find of the empty pattern");
    return;
  }
  int expected = -1;
  for (int position : scan)
    if (matchesAt(text, pattern, position)) {
      expected = position;
      break;
    }
  check(found == expected, "find is not the first match at a scan position");
}

// Needs no second search of its own: the result must be a scan position that matches, with no
// match at a later one. Matches may overlap, so "aa" in "aaa" must give 2.
void checkFindLast(const Text& text, const Text& pattern) {
  const int last = quillora::textFindLast(text, pattern);
  const int first = quillora::textFind(text, pattern);
  check((last == -1) == (first == -1), "find and find last disagree on whether there is a match");
  if (last == -1) return;
  check(first <= last, "find last lies before find");
  check(last <= quillora::textLength(text), "find last lies past the text");
  if (pattern.empty()) {
    check(last == 1, "find last of the empty pattern");
    return;
  }
  const std::vector<int> scan = scanPositions(text, 1);
  check(std::find(scan.begin(), scan.end(), last) != scan.end(), "find last is no scan position");
  check(matchesAt(text, pattern, last), "find last does not match");
  check(quillora::textFind(text, pattern, last) == last, "find from the last match misses it");
  for (int position : scan)
    check(position <= last || !matchesAt(text, pattern, position), "a match after find last");
}

// `start` is a 1-based byte position and `n` a count of bytes, not of characters, so a part may
// cut a two-byte character in half.
void checkParts(const Text& text, int start, int n) {
  const Text mid = quillora::textMid(text, start, n);
  if (start < 1 || start > quillora::textLength(text) || n <= 0) {
    check(mid.empty(), "middle part outside the text is not empty");
  } else {
    check(static_cast<int>(mid.size()) <= n, "middle part longer than asked");
    check(text.compare(static_cast<std::size_t>(start - 1), mid.size(), mid) == 0, "middle part is not there");
    // A part may be shorter than `n` only when it reaches the end of the text: from five bytes,
    // start 4 and n 10 must give two bytes, as 3 + 2 = 5.
    check(static_cast<std::size_t>(start - 1) + mid.size() == text.size() || static_cast<int>(mid.size()) == n,
          "middle part cut short inside the text");
  }
  const Text left = quillora::textLeft(text, n), right = quillora::textRight(text, n);
  // Zero and negative counts are sorted out before the cast, which would turn -1 into a huge size
  // and make the whole text the expected part.
  const std::size_t expected = n <= 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(n));
  check(left.size() == expected && text.compare(0, left.size(), left) == 0, "left part");
  // The size is compared first; a part longer than the text would make the subtraction wrap
  // around.
  check(right.size() == expected && text.compare(text.size() - right.size(), right.size(), right) == 0, "right part");
}

// A space is either the single byte 20 or the pair A1 A1. `i` must be the first byte of a unit; a
// lone A1 at the end is no space.
bool isSpaceAt(const Text& text, std::size_t i) {
  if (leads(text, i)) return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xA1 &&
                             static_cast<unsigned char>(text[i + 1]) == 0xA1;
  return text[i] == ' ';
}

void checkLowerAndTrim(const Text& text) {
  const Text lower = quillora::textLower(text);
  check(lower.size() == text.size(), "lower case changes the length");
  std::vector<int> scan = scanPositions(text, 1);
  // Marks the bytes that begin a unit. A second byte can have the value of a capital letter: in 81
  // 41 the 41 must stay, while a 41 standing alone becomes 61.
  std::vector<bool> isScan(text.size(), false);
  for (int position : scan) isScan[static_cast<std::size_t>(position - 1)] = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char want = isScan[i] && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    check(lower[i] == want, "lower case touched a byte it must leave or missed a letter");
  }
  check(quillora::textLower(lower) == lower, "lower case is not idempotent");

  const Text trimmed = quillora::textTrim(text);
  check(trimmed.size() <= text.size() && text.find(trimmed) != Text::npos, "trim is no piece of the text");
  check(quillora::textTrim(trimmed) == trimmed, "trim is not idempotent");
  // The trimmed text lies on character boundaries and has no space unit at either end.
  if (!trimmed.empty()) {
    std::size_t at = Text::npos;
    for (int position : scan) {
      const std::size_t i = static_cast<std::size_t>(position - 1);
      if (!isSpaceAt(text, i)) {
        at = i;
        break;
      }
    }
    check(at != Text::npos && text.compare(at, trimmed.size(), trimmed) == 0, "trim does not start at the first non-space");
    check(!isSpaceAt(trimmed, 0), "trim leaves a space at the start");
    // The last unit is found by walking from the front, since the last byte alone does not show
    // whether it is a second byte: the 20 in 81 20 is no space.
    std::size_t lastUnit = 0;
    for (std::size_t i = 0; i < trimmed.size(); i += leads(trimmed, i) ? 2 : 1) lastUnit = i;
    check(!isSpaceAt(trimmed, lastUnit), "trim leaves a space at the end");
  } else {
    for (int position : scan) check(isSpaceAt(text, static_cast<std::size_t>(position - 1)), "trim dropped a non-space");
  }
}

// What a decoded text must encode back to: the well-formed UTF-8 itself, except
// that a character the converter's GB18030 table lacks (a few private-use code
// points) turns into one "?".
ByteBlock expectedRoundTrip(const ByteBlock& utf8) {
  // Opened on the first call and kept for the whole process, so that not every input pays for
  // opening a converter.
  static iconv_t cd = iconv_open("GB18030", "UTF-8");
  ByteBlock expected;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char b = utf8[i];
    // The length is read from the first byte without a check against the end, so the caller must
    // pass well-formed UTF-8 only.
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char in[4], out[8];
    std::copy(utf8.begin() + static_cast<std::ptrdiff_t>(i), utf8.begin() + static_cast<std::ptrdiff_t>(i + length), in);
    char* src = in;
    char* dst = out;
    std::size_t srcLeft = length, dstLeft = sizeof out;
    // Puts the converter back into its initial state, so a character that failed leaves nothing
    // behind for the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) expected.push_back('?');
    else expected.insert(expected.end(), utf8.begin() + static_cast<std::ptrdiff_t>(i),
                         utf8.begin() + static_cast<std::ptrdiff_t>(i + length));
    i += length;
  }
  return expected;
}

// Takes the block by value, so the caller's bytes keep their terminator. Exactly one zero is
// removed, and any other left in the block fails the check.
ByteBlock withoutTerminator(ByteBlock block) {
  check(!block.empty() && block.back() == 0, "encoded text has no terminator");
  block.pop_back();
  check(std::find(block.begin(), block.end(), 0) == block.end(), "encoded text holds a zero byte");
  return block;
}

void checkConversions(const ByteBlock& bytes, const Text& anyText) {
  // Any text at all, even bytes that are no characters, encodes without a zero
  // byte into UTF-8 that decodes again.
  const ByteBlock anyUtf8 = withoutTerminator(quillora::encodeTextUtf8(anyText));
  check(quillora::isValidUtf8(std::string(anyUtf8.begin(), anyUtf8.end())), "encoding gives malformed UTF-8");

  const Text decoded = quillora::decodeUtf8Bytes(bytes);
  check(decoded.find('\0') == Text::npos, "decoding gives a zero byte");
  check(fuzz::wholeCharacters(decoded), "decoding gives a broken character");
  const ByteBlock utf8 = withoutTerminator(quillora::encodeTextUtf8(decoded));
  check(quillora::decodeUtf8Bytes(utf8) == decoded, "a decoded text does not survive encoding and decoding");

  const ByteBlock file = quillora::utf8FileBytes(decoded);
  // The size is tested first, which keeps the three mark bytes and the comparison after them
  // inside the block. It also shows that the file carries no terminator.
  check(file.size() == utf8.size() + 3 && file[0] == 0xEF && file[1] == 0xBB && file[2] == 0xBF &&
            std::equal(utf8.begin(), utf8.end(), file.begin() + 3),
        "file bytes are not the mark and the encoded text");
  check(quillora::bytesAsText(bytes) == Text(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)),
        "bytes as text is not the bytes up to the first zero");

  // Well-formed UTF-8 comes back byte for byte but for characters GB18030 cannot
  // hold, each of which is one "?".
  const ByteBlock upToZero(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
  // `utf8` came from decoding all of the input, yet it is compared with the bytes before the first
  // zero: decoding has to stop there.
  if (quillora::isValidUtf8(std::string(upToZero.begin(), upToZero.end())))
    check(utf8 == expectedRoundTrip(upToZero), "well-formed UTF-8 does not come back unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The range reaches below 1 and beyond the end of short texts, so the out-of-range cases are met
  // too. The order of these calls fixes how an input is split up; changing it gives stored inputs
  // another meaning.
  const int start = input.ConsumeIntegralInRange<int>(-4, 300);
  const int n = input.ConsumeIntegralInRange<int>(-4, 300);
  const bool fullWidthSpaces = input.ConsumeBool();
  Text pattern = input.ConsumeRandomLengthString(16);
  std::vector<std::uint8_t> rest = input.ConsumeRemainingBytes<std::uint8_t>();
  const ByteBlock bytes(rest.begin(), rest.end());
  Text text = fuzz::textOf(rest.data(), rest.size());
  // The text has had its zero bytes dropped, so a pattern that kept one could never match.
  pattern.erase(std::remove(pattern.begin(), pattern.end(), '\0'), pattern.end());
  // Trim looks for pairs that random bytes rarely make.
  if (fullWidthSpaces) text = "\xA1\xA1 " + text + " \xA1\xA1";

  checkFind(text, pattern, start);
  // Searches again from the beginning, since the chosen start may lie past the end or behind the
  // only match.
  checkFind(text, pattern, 1);
  checkFindLast(text, pattern);
  checkParts(text, start, n);
  checkLowerAndTrim(text);
  checkConversions(bytes, text);
  return 0;
}
