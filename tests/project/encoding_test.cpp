#include "project/encoding.h"

#include <gtest/gtest.h>

#include "project/paths.h"

namespace quillora {
namespace {

ByteBlock bytes(const std::string& s) { return ByteBlock(s.begin(), s.end()); }

const std::string kChineseUtf8 = "\xE4\xB8\xBB\xE9\xA2\x98";  // 主题
const Text kChineseText = "\xD6\xF7\xCC\xE2";                // 主题 in the system code page
const std::string kEmojiUtf8 = "\xF0\x9F\x98\x80";            // U+1F600, outside code page 936

TEST(Decode, Utf8BytesToText) {
  struct Case {
    const char* label;
    std::string input;
    Text expected;
  } cases[] = {
      {"empty", "", ""},
      {"ascii", "<a>", "<a>"},
      {"chinese, last byte completing a character", kChineseUtf8, kChineseText},
      {"zero in the middle ends the text", "ab" + std::string(1, '\0') + "cd", "ab"},
      // The byte-order mark is kept as a character: its GB18030 bytes.
      {"byte-order mark", "\xEF\xBB\xBF<a>", "\x84\x31\x95\x33<a>"},
      // U+FFFD is 84 31 A4 37 in GB18030.
      {"lone continuation byte", "a\x80" "b", "a\x84\x31\xA4\x37" "b"},
      {"truncated sequence at the end", "a\xE4\xB8", "a\x84\x31\xA4\x37"},
      {"surrogate encoded in UTF-8", "\xED\xA0\x80", "\x84\x31\xA4\x37\x84\x31\xA4\x37\x84\x31\xA4\x37"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8Bytes(bytes(c.input)), c.expected) << c.label;
}

TEST(Encode, TextToUtf8Blocks) {
  EXPECT_EQ(encodeTextUtf8(""), ByteBlock{0});
  EXPECT_EQ(utf8FileBytes(""), (ByteBlock{0xEF, 0xBB, 0xBF}));
  ByteBlock encoded = encodeTextUtf8(kChineseText);
  EXPECT_EQ(encoded, bytes(kChineseUtf8 + std::string(1, '\0')));
  EXPECT_EQ(utf8FileBytes("a"), (ByteBlock{0xEF, 0xBB, 0xBF, 'a'}));
}

TEST(RoundTrip, ChineseAndCharactersOutsideCodePage936Survive) {
  for (const std::string& utf8 : {kChineseUtf8, kEmojiUtf8, std::string("mix ") + kEmojiUtf8 + kChineseUtf8}) {
    Text text = decodeUtf8Bytes(bytes(utf8));
    EXPECT_EQ(text.find('?'), Text::npos);
    EXPECT_EQ(encodeTextUtf8(text), bytes(utf8 + std::string(1, '\0')));
  }
}

TEST(BytesAsText, TakesBytesUpToTheFirstZero) {
  EXPECT_EQ(bytesAsText(bytes(std::string("ab\0c", 4))), "ab");
  EXPECT_EQ(bytesAsText(bytes(kChineseText)), kChineseText);
  EXPECT_EQ(bytesAsText(ByteBlock()), "");
}

TEST(Paths, TextsBecomeUtf8PathsAndBack) {
  EXPECT_EQ(toFsPath("/themes/" + kChineseText), FsPath("/themes/" + kChineseUtf8));
  EXPECT_EQ(fromFsName(FsPath(kChineseUtf8)), kChineseText);
  // Every listed name finds its entry again, UTF-8 or not.
  const std::string names[] = {
      "plain", kChineseUtf8, kEmojiUtf8,
      "caf\xE9",             // Latin-1, a lone high byte at the end
      "\xE9t\xE9",           // Latin-1 bytes that happen to form a GB18030 pair
      "\xD6\xF7\xCC\xE2",  // a name in code page 936 itself
      "\xEE\x9E\x8D",       // U+E78D, which the code page lacks
      "a\xEE\x9E\x8D\xE9",
      "\xEF\x9C\x80",       // U+F700, below the characters that carry bytes
      "\xEF\x9F\xA9",       // U+F7E9, the one that carries the byte E9
  };
  for (const std::string& name : names) EXPECT_EQ(toFsPath(fromFsName(FsPath(name))), FsPath(name)) << name;
  EXPECT_EQ(fromFsName(FsPath(kChineseUtf8)), kChineseText) << "UTF-8 names become their plain texts";
  EXPECT_EQ(toFsPath(fromFsName(FsPath(std::string("\xEF\x9C\x80")))).bytes().find('\0'), std::string::npos);
  EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(joinPath("/a", "b"), "/a/b");
}

}  // namespace
}  // namespace quillora
