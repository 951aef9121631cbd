#include "project/description.h"

#include <gtest/gtest.h>

#include "project/encoding.h"

namespace quillora {
namespace {

ByteBlock bytes(const std::string& s) { return ByteBlock(s.begin(), s.end()); }

TEST(DescriptionFile, WrittenByteForByte) {
  ThemeDescription d{"Ocean", "Li", "1.0", "2", ""};
  ByteBlock file = utf8FileBytes(formatDescription(d));
  EXPECT_EQ(file.size(), 179u);
  EXPECT_EQ(std::string(file.begin(), file.end()),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n"
            "    <title>Ocean</title>\r\n    <author>Li</author>\r\n    <version>1.0</version>\r\n"
            "    <uiVersion>2</uiVersion>\r\n</MIUI-Theme>");
  d.resolution = "480";
  EXPECT_EQ(utf8FileBytes(formatDescription(d)).size(), 213u);
}

TEST(DescriptionFile, ValuesAreWrittenAsTypedAndReadBack) {
  ThemeDescription d{"  ", "A & B <c>", "1.0", "-", "480-800"};
  ThemeDescription back = parseDescription(decodeUtf8Bytes(utf8FileBytes(formatDescription(d))));
  EXPECT_EQ(back.title, "  ");
  EXPECT_EQ(back.author, "A & B <c>");
  EXPECT_EQ(back.uiVersion, "-");
  EXPECT_EQ(back.resolution, "480-800");
  ThemeDescription chinese{"海洋", "李", "一", "2", ""};
  EXPECT_EQ(parseDescription(decodeUtf8Bytes(utf8FileBytes(formatDescription(chinese)))).title, "海洋");
}

TEST(DescriptionFile, ReadByTagSearch) {
  struct Case {
    const char* label;
    std::string file;
    ThemeDescription expected;
  } cases[] = {
      {"any order", "<x><version>3</version><title>T</title><uiVersion>5</uiVersion><author>A</author></x>",
       {"T", "A", "3", "5", ""}},
      {"</ cuts the value", "<x><title>a</b>c</title></x>", {"a", "", "", "", ""}},
      {"entities kept", "<x><title>&amp;</title></x>", {"&amp;", "", "", "", ""}},
      {"first open tag wins, inside a comment too", "<x><!-- <title>old</title> --><title>new</title></x>",
       {"old", "", "", "", ""}},
      {"open tag at position 1 does not count", "<title>T</title><author>A</author>", {"", "A", "", "", ""}},
      {"other spelling of the tag", "<x><Title>T</Title><title a=\"1\">U</title></x>", {"", "", "", "", ""}},
      {"no closing marker", "<x><title>T", {"", "", "", "", ""}},
      {"empty value and line breaks kept", "<x><title></title><author>a\r\nb</author></x>",
       {"", "a\r\nb", "", "", ""}},
      {"a value longer than any typing limit", "<x><uiVersion>12345</uiVersion></x>", {"", "", "", "12345", ""}},
      {"empty file", "", {"", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    ThemeDescription d = parseDescription(c.file);
    EXPECT_EQ(d.title, c.expected.title) << c.label;
    EXPECT_EQ(d.author, c.expected.author) << c.label;
    EXPECT_EQ(d.version, c.expected.version) << c.label;
    EXPECT_EQ(d.uiVersion, c.expected.uiVersion) << c.label;
    EXPECT_EQ(d.resolution, c.expected.resolution) << c.label;
  }
}

TEST(DescriptionFile, ByteOrderMarkMakesALeadingTagCount) {
  // The mark decodes to a character of its own, so the tag is no longer at position 1.
  EXPECT_EQ(parseDescription(decodeUtf8Bytes(bytes("\xEF\xBB\xBF<title>T</title>"))).title, "T");
  EXPECT_EQ(parseDescription(decodeUtf8Bytes(bytes("<title>T</title>"))).title, "");
  // Extra elements are not carried over into what is written.
  ThemeDescription d = parseDescription("<x><designer>D</designer><title>T</title></x>");
  EXPECT_EQ(formatDescription(d).find("designer"), Text::npos);
}

}  // namespace
}  // namespace quillora
