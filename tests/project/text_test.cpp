#include "project/text.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// 中 is D6 D0 in the system code page; 𠀀 (U+20000) is the four-byte 95 32 82 36.
const Text kZhong = "\xD6\xD0";
const Text kFourByte = "\x95\x32\x82\x36";

struct FindCase {
  const char* label;
  Text text, pattern;
  int start, expected;
};

TEST(TextFind, FollowsTheScanRules) {
  const FindCase cases[] = {
      {"simple", "abcabc", "bc", 1, 2},
      {"from a start", "abcabc", "bc", 3, 5},
      {"start below one counts as one", "abc", "a", -4, 1},
      {"start past the end", "abc", "a", 4, -1},
      {"match running past the end", "abc", "cd", 1, -1},
      {"empty pattern", "abc", "", 1, 1},
      {"empty pattern on empty text", "", "", 1, -1},
      {"empty pattern past the end", "abc", "", 9, -1},
      {"not found", "abc", "x", 1, -1},
      // "\xD0" begins with the second byte of 中, which is never a scan position.
      {"second byte of a pair is skipped", kZhong + "\xD0" "a", "\xD0", 1, 3},
      {"second byte of a pair alone", kZhong, "\xD0", 1, -1},
      // 0x32 is the second byte of the four-byte character: stepped over whole.
      {"four-byte character stepped over", kFourByte + "2", "2", 1, 5},
      {"positions count from the beginning", "xx" + kZhong + "ab", "ab", 2, 5},
  };
  for (const FindCase& c : cases) EXPECT_EQ(textFind(c.text, c.pattern, c.start), c.expected) << c.label;
}

TEST(TextFind, FindLastAndTheExamplePath) {
  const Text path = "C:/themes/abc/description.xml";
  ASSERT_EQ(textLength(path), 29);
  EXPECT_EQ(textFindLast(path, "/"), 14);
  EXPECT_EQ(textFind(path, "/"), 3);
  EXPECT_EQ(textFindLast("abab", "ab"), 3);
  EXPECT_EQ(textFindLast(kZhong + "\xD0", "\xD0"), 3);
  EXPECT_EQ(textFindLast("abc", "x"), -1);
  EXPECT_EQ(textFindLast("", ""), -1);
  EXPECT_EQ(textFindLast("a", ""), 1);
}

TEST(TextParts, LeftRightMiddleBounds) {
  EXPECT_EQ(textLeft("abc", 2), "ab");
  EXPECT_EQ(textLeft("abc", 9), "abc");
  EXPECT_EQ(textLeft("abc", 0), "");
  EXPECT_EQ(textRight("abc", 2), "bc");
  EXPECT_EQ(textRight("abc", 9), "abc");
  EXPECT_EQ(textRight("abc", -1), "");
  EXPECT_EQ(textMid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(textMid("abcdef", 5, 9), "ef");
  EXPECT_EQ(textMid("abcdef", 0, 3), "");
  EXPECT_EQ(textMid("abcdef", 2, 0), "");
  EXPECT_EQ(textMid("abcdef", 7, 1), "");
  EXPECT_EQ(textMid("abcdef", 6, 1), "f");
}

TEST(TextCase, LowerLeavesPairsAlone) {
  // B0 41: a pair whose second byte is "A" stays as it is.
  EXPECT_EQ(textLower("AbC-Framework-RES"), "abc-framework-res");
  EXPECT_EQ(textLower("\xB0" "A" "Z"), "\xB0" "Az");
  EXPECT_EQ(textLower(kZhong + "Q"), kZhong + "q");
}

TEST(TextTrim, SpacesAndFullWidthSpaces) {
  const Text full = "\xA1\xA1";
  EXPECT_EQ(textTrim("  " + full + " " + full), "");
  EXPECT_EQ(textTrim(full + " a b " + full), "a b");
  // B0 A1 is a character; the A1 after it is no full-width space.
  EXPECT_EQ(textTrim(" \xB0\xA1\xA1"), "\xB0\xA1\xA1");
  EXPECT_EQ(textTrim(" \xB0\xA1\xA1\xA1"), "\xB0\xA1");
  EXPECT_EQ(textTrim(""), "");
  EXPECT_EQ(textBlank(3), "   ");
  EXPECT_EQ(textBlank(0), "");
}

TEST(TextCompare, UnsignedBytesAndPrefixes) {
  EXPECT_EQ(textCompare("abc", "abc"), 0);
  EXPECT_EQ(textCompare("ab", "abc"), -1);
  EXPECT_EQ(textCompare("b", "abc"), 1);
  EXPECT_EQ(textCompare("\xB0", "a"), 1);  // high bytes compare above ASCII
}

TEST(ByteBlocks, Operations) {
  ByteBlock block{1, 0, 2, 3};
  EXPECT_EQ(blockLeft(block, 2), (ByteBlock{1, 0}));
  EXPECT_EQ(blockLeft(block, 9), block);
  EXPECT_EQ(blockLeft(block, -1), ByteBlock());
  EXPECT_EQ(blockFind(block, ByteBlock{2, 3}), 3);
  EXPECT_EQ(blockFind(block, ByteBlock{3, 1}), -1);
  EXPECT_EQ(blockCompare(block.data(), ByteBlock{1, 0, 9}.data(), 2), 0);
  EXPECT_EQ(blockCompare(block.data(), ByteBlock{1, 1}.data(), 2), -1);
  EXPECT_EQ(blockCompare(block.data(), ByteBlock{7}.data(), 0), 0);
  EXPECT_EQ(zeroBlock(3), (ByteBlock{0, 0, 0}));
  EXPECT_TRUE(zeroBlock(-2).empty());
}

}  // namespace
}  // namespace quillora
