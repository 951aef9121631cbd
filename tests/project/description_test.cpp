/*
 * Checks the round trip of a theme description: text is parsed into five fields plus whatever else
 * the root holds, a field may be changed, and formatting writes it all out again. Most tests work
 * on texts in memory; utf8FileBytes and decodeUtf8Bytes stand between text and file bytes where
 * the bytes matter. The last test goes through readDescriptionFile on disk, where a fault is noted
 * beside the fields. Tables of labelled cases hold the input and the fields expected from it.
 */
#include "project/description.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "project/encoding.h"
#include "project/files.h"
#include "support/scratch.h"

namespace quillora {
namespace {

// Sets the five fields and leaves all other members at their defaults, so a result of this is good
// for comparing fields, not for kept elements or faults.
ThemeDescription fields(Text title, Text author, Text version, Text uiVersion, Text resolution) {
  ThemeDescription d;
  d.title = std::move(title);
  d.author = std::move(author);
  d.version = std::move(version);
  d.uiVersion = std::move(uiVersion);
  d.resolution = std::move(resolution);
  return d;
}

// Compares the five fields and nothing else. The label is printed on failure, as the checks run in
// loops over many cases.
void expectFields(const ThemeDescription& d, const ThemeDescription& expected, const char* label) {
  EXPECT_EQ(d.title, expected.title) << label;
  EXPECT_EQ(d.author, expected.author) << label;
  EXPECT_EQ(d.version, expected.version) << label;
  EXPECT_EQ(d.uiVersion, expected.uiVersion) << label;
  EXPECT_EQ(d.resolution, expected.resolution) << label;
}

TEST(DescriptionFile, WrittenByteForByte) {
  ThemeDescription d = fields("Ocean", "Li", "1.0", "2", "");
  ByteBlock file = utf8FileBytes(formatDescription(d));
  EXPECT_EQ(file.size(), 179u);
  EXPECT_EQ(std::string(file.begin(), file.end()),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n"
            "    <title>Ocean</title>\r\n    <author>Li</author>\r\n    <version>1.0</version>\r\n"
            "    <uiVersion>2</uiVersion>\r\n</MIUI-Theme>");
  d.resolution = "480";
  // The resolution line adds 34 bytes: 4 spaces, 12 for the start tag, 3 for the value, 13 for the
  // end tag and 2 for the line break.
  EXPECT_EQ(utf8FileBytes(formatDescription(d)).size(), 213u);
  // A file of just the five elements, in any layout, comes out in the same form.
  const Text plain = "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\n<MIUI-Theme>\n<version>1.0</version>\n"
                     "<title>Ocean</title><author>Li</author>\n<uiVersion>2</uiVersion>\n</MIUI-Theme>\n";
  EXPECT_EQ(utf8FileBytes(formatDescription(parseDescription(plain))).size(), 179u);
}

TEST(DescriptionFile, ValuesAreWrittenAsTypedAndReadBack) {
  // A title of blanks must not be trimmed, and the & and < of the author must come back as the
  // same characters after being written.
  ThemeDescription d = fields("  ", "A & B <c>", "1.0", "-", "480-800");
  // Decoding keeps the byte order mark as a character, so the parser is handed a text that begins
  // with it.
  ThemeDescription back = parseDescription(decodeUtf8Bytes(utf8FileBytes(formatDescription(d))));
  expectFields(back, d, "typed");
  ThemeDescription chinese = fields("海洋"_text, "李"_text, "一"_text, "2", "");
  EXPECT_EQ(parseDescription(decodeUtf8Bytes(utf8FileBytes(formatDescription(chinese)))).title, "海洋"_text);
}

// The root may have any name. An element that is missing, empty, self-closing or without an end
// tag gives an empty field, so these cannot be told apart by the field's value.
TEST(DescriptionFile, ReadFromTheRootsElements) {
  struct Case {
    const char* label;
    std::string file;
    ThemeDescription expected;
  } cases[] = {
      {"any order", "<x><version>3</version><title>T</title><uiVersion>5</uiVersion><author>A</author></x>",
       fields("T", "A", "3", "5", "")},
      {"a value ends at its own end tag", "<x><title>a<b>c</b>d</title></x>", fields("a<b>c</b>d", "", "", "", "")},
      {"references decoded", "<x><title>&amp;&lt;&#x4E2D;&#25991;</title></x>", fields("&<中文"_text, "", "", "", "")},
      {"comments are not read", "<x><!-- <title>old</title> --><title>new</title></x>", fields("new", "", "", "", "")},
      {"the first element of a name wins", "<x><title>one</title><title>two</title></x>", fields("one", "", "", "", "")},
      {"fields without a root", "<title>T</title><author>A</author>", fields("T", "A", "", "", "")},
      {"another letter case is no field", "<x><Title>T</Title></x>", fields("", "", "", "", "")},
      {"a field with attributes", "<x><title locale=\"zh\">T</title></x>", fields("T", "", "", "", "")},
      {"self-closing and spaced tags", "<x><title/><author >A</author ></x>", fields("", "A", "", "", "")},
      {"nested deeper is not a field", "<x><descriptions><title>T</title></descriptions></x>", fields("", "", "", "", "")},
      {"no end tag at all", "<x><title>T", fields("", "", "", "", "")},
      {"empty value and line breaks kept", "<x><title></title><author>a\r\nb</author></x>",
       fields("", "a\r\nb", "", "", "")},
      {"a value longer than any typing limit", "<x><uiVersion>12345</uiVersion></x>", fields("", "", "", "12345", "")},
      {"wholly in CDATA", "<x><title><![CDATA[K20 Explorer]]></title><author>a<![CDATA[b]]></author></x>",
       fields("K20 Explorer", "ab", "", "", "")},
      {"empty file", "", fields("", "", "", "", "")},
  };
  for (const Case& c : cases) expectFields(parseDescription(c.file), c.expected, c.label);
}

// Found by fuzzing: a save of a save must mean, and be, what the first save was.
TEST(DescriptionFile, ASecondSaveChangesNothing) {
  const char* files[] = {
      "<resolution><resolution/>",                              // a broken tail claims no field
      "<x><resolution/><resolution>R</resolution></x>",         // a kept element of a field's name
      "<x><title>T<resolution>R</resolution></x>",
      "<theme v><te><MIUI-Theme></te></theme><!>",              // a kept element must not close the root
  };
  // The first save may differ from the input, so the comparison starts there: its fields must read
  // back unchanged, and formatting those must give the very same text.
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const ThemeDescription first = parseDescription(file);
    const Text saved = formatDescription(first);
    const ThemeDescription again = parseDescription(saved);
    expectFields(again, first, file);
    EXPECT_EQ(formatDescription(again), saved);
  }
}

TEST(DescriptionFile, AFieldKeepsItsAttributesAndIsWrittenOnce) {
  // The > inside the quoted note does not end the start tag. A search for the next > would cut the
  // tag there and put the rest into the title.
  ThemeDescription d = parseDescription("<theme><title locale=\"zh\" note=\"a>b\">T</title><author>A</author></theme>");
  EXPECT_EQ(d.title, "T");
  d.title = "U";
  const Text saved = formatDescription(d);
  EXPECT_NE(saved.find("<title locale=\"zh\" note=\"a>b\">U</title>"), Text::npos) << saved;
  // The first and the last match being the same place means that the element occurs once. The
  // search would also find <titles, which this input does not have.
  EXPECT_EQ(saved.find("<title"), saved.rfind("<title"));
  EXPECT_EQ(parseDescription(saved).title, "U");
}

TEST(DescriptionFile, EverythingElseIsKeptAfterTheFiveFields) {
  const Text file =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<theme version=\"2\">\n"
      "  <!-- made by hand -->\n"
      "  <designer>D</designer>\n"
      "  <title><![CDATA[K20 Explorer]]></title>\n"
      "  <titles>\n    <title locale=\"zh_CN\">探索</title>\n  </titles>\n"
      "  <author>A</author>\n  <version>1.0</version>\n  <uiVersion>10</uiVersion>\n"
      "  <editorVersion/>\n"
      "</theme>"_text;
  ThemeDescription d = parseDescription(file);
  // The title inside <titles> is not taken for the field, and the CDATA wrapping is not part of
  // the value.
  expectFields(d, fields("K20 Explorer", "A", "1.0", "10", ""), "kept");
  // A CDATA section cannot contain ]]>, so the value has to be split: the first section ends after
  // ]] and a second one begins with >. Read back, the two join to the typed title.
  d.title = "New ]]> title";
  // The fields come first in their fixed order, then the kept elements in file order, the designer
  // before the titles. Those get a new indent and CRLF around them, while the line feeds inside
  // <titles> stay as they were. The root keeps its name and its attribute.
  EXPECT_EQ(formatDescription(d),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<theme version=\"2\">\r\n"
            "    <title><![CDATA[New ]]]]><![CDATA[> title]]></title>\r\n"
            "    <author>A</author>\r\n    <version>1.0</version>\r\n    <uiVersion>10</uiVersion>\r\n"
            "    <!-- made by hand -->\r\n    <designer>D</designer>\r\n"
            "    <titles>\n    <title locale=\"zh_CN\">探索</title>\n  </titles>\r\n"
            "    <editorVersion/>\r\n</theme>"_text);
  EXPECT_EQ(parseDescription(formatDescription(d)).title, "New ]]> title");
}

TEST(DescriptionFile, WhatWasNotReadWholeIsNoted) {
  test::ScratchFolder scratch;
  const std::string path = scratch / "description.xml";
  struct Case {
    const char* label;
    std::string bytes;
    Text title;
    ReadFault fault;
  } cases[] = {
      {"UTF-8 with the mark", "\xEF\xBB\xBF<MIUI-Theme><title>" + textToUtf8("海洋"_text) + "</title></MIUI-Theme>",
       "海洋"_text, ReadFault::None},
      {"UTF-8 without the mark", "<MIUI-Theme><title>" + textToUtf8("海洋"_text) + "</title></MIUI-Theme>", "海洋"_text,
       ReadFault::None},
      {"bytes that are not UTF-8", "<MIUI-Theme><title>a\xFF</title></MIUI-Theme>", "a\xEF\xBF\xBD", ReadFault::BadBytes},
      {"a zero byte", std::string("<MIUI-Theme><title>T</title>\0<author>A</author></MIUI-Theme>", 57), "T",
       ReadFault::ZeroByte},
  };
  for (const Case& c : cases) {
    test::writeBytes(path, c.bytes);
    const ThemeDescription d = readDescriptionFile(path);
    // The expected title of the bad bytes case is given in UTF-8, so the one read is converted
    // before comparing: the byte FF has become U+FFFD, which is EF BF BD. Titles of the other
    // cases are compared as Text.
    EXPECT_EQ(c.fault == ReadFault::BadBytes ? textToUtf8(d.title) : d.title, c.title) << c.label;
    EXPECT_EQ(d.fault, c.fault) << c.label;
  }
  // A file that does not exist is not a fault, so a new description can be told from one that
  // could not be read.
  EXPECT_EQ(readDescriptionFile(scratch / "missing.xml").fault, ReadFault::None);
  // Past the reading limit nothing is read, and a save must ask first; at it, all is read.
  test::writeBytes(path, "<MIUI-Theme><title>T</title>");
  // Growing the file fills it with zero bytes and leaves the start alone. One byte past the limit
  // even the title at the start is not read.
  std::filesystem::resize_file(path, kXmlReadLimit + 1);
  EXPECT_EQ(readDescriptionFile(path).fault, ReadFault::TooLarge);
  EXPECT_EQ(readDescriptionFile(path).title, "");
  // At the limit the file is read, but the text ends at the first zero of the filling. The title
  // before it is found and the fault says that something followed.
  std::filesystem::resize_file(path, kXmlReadLimit);
  EXPECT_EQ(readDescriptionFile(path).title, "T");
  EXPECT_EQ(readDescriptionFile(path).fault, ReadFault::ZeroByte);
  if (::geteuid() != 0) {  // permissions do not stop the superuser
    std::filesystem::permissions(path, std::filesystem::perms::none);
    EXPECT_EQ(readDescriptionFile(path).fault, ReadFault::Unreadable);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
}

}  // namespace
}  // namespace quillora
