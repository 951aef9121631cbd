#include "styles/style_values.h"

#include <gtest/gtest.h>

#include "project/encoding.h"
#include "styles/style_values_file.h"
#include "support/scratch.h"

namespace quillora {

bool operator==(const StyleEntry& a, const StyleEntry& b) {
  return a.name == b.name && a.kind == b.kind && a.value == b.value && a.scope == b.scope;
}

void PrintTo(const StyleEntry& e, std::ostream* os) {
  *os << "{" << e.name << ", " << e.kind << ", " << e.value << ", " << e.scope << "}";
}

namespace {

using Rows = std::vector<StyleEntry>;

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n";
const std::string kFooter = "</MIUI_Theme_Values>";

TEST(StyleValues, WritesTheProgramsOwnForm) {
  Rows rows = {{"a", "color", "#ff0000", "android"}, {"b c", "String", "x & <y>", "Android"}, {"", "dimen", "", ""}};
  EXPECT_EQ(formatStyleValues(rows), kHeader +
                                         "    <color name=\"a\" package=\"android\">#ff0000</color>\r\n"
                                         "    <String name=\"b c\">x & <y></String>\r\n"
                                         "    <dimen name=\"\"></dimen>\r\n" +
                                         kFooter);
  EXPECT_EQ(formatStyleValues({}), kHeader + kFooter);
}

TEST(StyleValues, RowsOfAcceptedKindsSurviveSavingAndLoading) {
  const Text chinese = "主题颜色";  // literals of the core tests are system-code-page texts
  Rows rows = {
      {"status_bar_bg", "color", "#ff112233", "android"},
      {"max_lines", "integer", "3", ""},
      {chinese, "string", "你好，world &amp; more\r\nsecond line", ""},
      {"flag", "bool", "true", "android"},
      {"weight", "item", "0.5", ""},
      {"icon", "drawable", "@drawable/icon", ""},
      {"gap", "dimen", "12dp", "android"},
      {"with space", "string", " padded ", ""},
      {"empty", "string", "", ""},
      {"gap", "dimen", "14dp", ""},
      {"quote'", "string", "it's \"quoted\" > here", ""},
  };
  test::ScratchFolder scratch;
  const FsPath file = scratch / "theme_values.xml";
  ASSERT_TRUE(writeStyleValuesFile(file, rows));
  const std::string saved = test::readBytes(file);
  EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(saved.substr(3), textToUtf8(formatStyleValues(rows)));
  EXPECT_EQ(saved.back(), '>');  // no line end, no terminator after the root

  Rows loaded = readStyleValuesFile(file);
  EXPECT_EQ(loaded, rows);
  ASSERT_TRUE(writeStyleValuesFile(file, loaded));
  EXPECT_EQ(test::readBytes(file), saved);
}

TEST(StyleValues, ReadsTheRowsThatTheScanFinds) {
  struct Case {
    const char* label;
    std::string text;
    Rows rows;
  };
  const Case cases[] = {
      {"mixed-case kinds", "<COLOR name=\"a\">#fff</COLOR><Dimen name=\"b\">2dp</Dimen><Drawable name=\"c\">x</Drawable>",
       {{"a", "color", "#fff", ""}, {"b", "dimen", "2dp", ""}, {"c", "drawable", "x", ""}}},
      {"space right after <", "< color name=\"a\">#fff</color><bool name=\"b\">true</bool>", {{"b", "bool", "true", ""}}},
      {"tab for the space", "<color\tname=\"a\">#fff</color>", {}},
      {"line break for the space", "<color\r\n    name=\"a\">#fff</color>", {}},
      {"other kinds", "<colour name=\"a\">1</colour><integer-array name=\"b\">1</integer-array><Integer name=\"c\">7</Integer>",
       {{"c", "integer", "7", ""}}},
      {"android package anywhere in the tag",
       "<color package=\"android\" name=\"a\">1</color><color name=\"b\" foo=\"x\" package=\"android\">2</color>",
       {{"a", "color", "1", "android"}, {"b", "color", "2", "android"}}},
      {"packages that are not exactly android",
       "<color name=\"a\" package=\"com.miui.home\">1</color>"
       "<color name=\"b\" package = \"android\">2</color>"
       "<color name=\"c\" package='android'>3</color>"
       "<color name=\"d\" package=\"Android\">4</color>"
       "<color name=\"e\" package=\" android\">5</color>",
       {{"a", "color", "1", ""}, {"b", "color", "2", ""}, {"c", "color", "3", ""}, {"d", "color", "4", ""},
        {"e", "color", "5", ""}}},
      {"entities kept", "<string name=\"e\">&amp;&lt;&gt;&quot;&apos;&#x4E2D;</string>",
       {{"e", "string", "&amp;&lt;&gt;&quot;&apos;&#x4E2D;", ""}}},
      {"inner bold element", "<string name=\"s\">Hello <b>bold</b> text</string><bool name=\"t\">1</bool>",
       {{"s", "string", "Hello <b>bold", ""}, {"t", "bool", "1", ""}}},
      {"self-closing entry swallows the next",
       "<color name=\"a\"/>\r\n    <color name=\"b\">#123</color>\r\n    <color name=\"c\">#456</color>",
       {{"a", "color", "\r\n    <color name=\"b\">#123", ""}, {"c", "color", "#456", ""}}},
      {"string array with bare items",
       "<string-array name=\"arr\">\r\n<item>one</item>\r\n<item>two</item>\r\n</string-array><item name=\"i\">3</item>",
       {{"i", "item", "3", ""}}},
      {"same name twice", "<color name=\"a\">1</color><color name=\"a\">2</color>",
       {{"a", "color", "1", ""}, {"a", "color", "2", ""}}},
      {"only the declaration and the root", kHeader + kFooter, {}},
      {"comments are read through",
       "<!-- <color name=\"old\">#000</color> --><color name=\"new\">#fff</color>",
       {{"old", "color", "#000", ""}, {"new", "color", "#fff", ""}}},
      {"no name attribute", "<color value=\"x\">1</color><string foo>2</string><bool id=\"q\">3</bool>",
       {{"r value=", "color", "1", ""}, {"", "string", "2", ""}, {" id=", "bool", "3", ""}}},
      {"name without its closing quote", "<color name=\"abc>1</color>", {{"", "color", "1", ""}}},
      {"name is the first name= after the space", "<color xname=\"a\" name=\"b\">1</color>",
       {{"a", "color", "1", ""}}},
      {"no </ after the value ends the scan", "<color name=\"a\">#fff<color name=\"b\">#000",
       {{"a", "color", "", ""}}},
      {"a < without a >", "<color name=\"a\">1</color><color name=\"b\"", {{"a", "color", "1", ""}}},
      {"no tags at all", "plain text", {}},
      {"value with a line break and the byte-order mark's ?",
       "?<?xml version=\"1.0\"?>\r\n<MIUI_Theme_Values>\r\n<string name=\"m\">one\r\ntwo</string>\r\n</MIUI_Theme_Values>",
       {{"m", "string", "one\r\ntwo", ""}}},
      // A lead byte hides the "<" after it: the scan steps over the pair.
      {"a < inside a two-byte pair", "\xB0<color name=\"a\">1</color>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parseStyleValues(c.text), c.rows);
  }
}

TEST(StyleValues, SavingGivesLowerCaseKindsAndDropsWhatTheScanPassedOver) {
  const std::string file = kHeader +
                           "    <!-- colours -->\r\n"
                           "    <COLOR name=\"a\" package=\"com.miui\" translatable=\"false\">#fff</COLOR>\r\n"
                           "    <string-array name=\"arr\"><item>x</item></string-array>\r\n"
                           "    <Dimen name=\"b\" package=\"android\">2dp</Dimen>\r\n" +
                           kFooter + "\r\n";
  EXPECT_EQ(formatStyleValues(parseStyleValues(file)), kHeader +
                                                           "    <color name=\"a\">#fff</color>\r\n"
                                                           "    <dimen name=\"b\" package=\"android\">2dp</dimen>\r\n" +
                                                           kFooter);
}

TEST(StyleValues, TheByteOrderMarkDecidesHowTheFileIsRead) {
  test::ScratchFolder scratch;
  const std::string utf8Body = textToUtf8("<string name=\"title\">颜色</string>");
  struct Case {
    const char* label;
    std::string bytes;
    Rows rows;
  };
  const Case cases[] = {
      {"UTF-8 with the mark", "\xEF\xBB\xBF" + utf8Body, {{"title", "string", "颜色", ""}}},
      {"UTF-8 without the mark is taken byte for byte", utf8Body,
       {{"title", "string", "\xE9\xA2\x9C\xE8\x89\xB2", ""}}},
      // Without the mark the bytes are taken as system-code-page text, here code page 936.
      {"code page 936 without the mark", "<string name=\"title\">\xD1\xD5\xC9\xAB</string>",
       {{"title", "string", "\xD1\xD5\xC9\xAB", ""}}},
      {"UTF-16 ends at its first zero byte",
       std::string("\xFF\xFE<\0s\0t\0r\0i\0n\0g\0 \0n\0a\0m\0e\0=\0\"\0a\0\"\0>\0x\0<\0/\0s\0t\0r\0i\0n\0g\0>\0", 56), {}},
      {"a zero byte cuts a file without the mark",
       std::string("<bool name=\"a\">1</bool>\0<bool name=\"b\">2</bool>", 47), {{"a", "bool", "1", ""}}},
      {"only the mark", "\xEF\xBB\xBF", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::writeBytes(scratch.path() / "theme_values.xml", c.bytes);
    EXPECT_EQ(readStyleValuesFile(scratch / "theme_values.xml"), c.rows);
  }
  EXPECT_EQ(Text("\xD1\xD5\xC9\xAB"), "颜色");
}

TEST(StyleValues, MissingFilesAndFoldersAreReportedNotInvented) {
  test::ScratchFolder scratch;
  const FsPath missing = scratch / "theme_values.xml";
  EXPECT_FALSE(styleValuesFileExists(missing));
  EXPECT_TRUE(readStyleValuesFile(missing).empty());
  EXPECT_FALSE(writeStyleValuesFile(scratch / "no-such-component/theme_values.xml", {{"a", "color", "1", ""}}));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "no-such-component"));
  ASSERT_TRUE(writeStyleValuesFile(missing, {}));
  EXPECT_EQ(test::readBytes(missing), "\xEF\xBB\xBF" + kHeader + kFooter);
}

}  // namespace
}  // namespace quillora
