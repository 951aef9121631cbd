// Cases the text fuzz targets found, kept so they stay fixed.
#include <gtest/gtest.h>

#include <string>

#include "project/encoding.h"

namespace quillora {
namespace {

std::string utf8Of(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  return out;
}

ByteBlock blockOf(const std::string& s) { return ByteBlock(s.begin(), s.end()); }

// The converter's GB18030 table has no code for a few private-use characters
// (those that older GB18030 mapped to codes now given to standard characters).
// Such a character is one character the code page cannot hold, so it becomes
// one "?", not one "?" for each of its UTF-8 bytes.
TEST(TextFuzzRegressions, ACharacterTheCodePageLacksBecomesOneQuestionMark) {
  for (char32_t c : {U'\uE78D', U'\uE796', U'\uE816', U'\uE81E', U'\uE864'}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    const std::string utf8 = "a" + utf8Of(c) + "b";
    const Text text = decodeUtf8Bytes(blockOf(utf8));
    EXPECT_EQ(text, "a?b");
    EXPECT_EQ(encodeTextUtf8(text), blockOf(std::string("a?b", 4)));
  }
}

// Every Unicode scalar value: well-formed UTF-8 decodes into a text and
// encodes back byte for byte, or the character becomes exactly one "?".
TEST(TextFuzzRegressions, EveryCharacterComesBackOrBecomesOneQuestionMark) {
  int lost = 0;
  for (char32_t c = 1; c < 0x110000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const std::string utf8 = utf8Of(c);
    const Text text = decodeUtf8Bytes(blockOf(utf8));
    const ByteBlock back = encodeTextUtf8(text);
    if (back == blockOf(utf8 + std::string(1, '\0'))) continue;
    ++lost;
    EXPECT_EQ(text, "?") << "U+" << std::hex << static_cast<unsigned>(c);
    if (lost > 40) FAIL() << "more characters lost than the few the table lacks";
  }
  // Only the handful of private-use characters above.
  EXPECT_LE(lost, 24);
}

}  // namespace
}  // namespace quillora
