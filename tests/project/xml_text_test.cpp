// Typed text through both XML files the program saves: every saved file is
// well-formed for a real parser, reads back as typed, and means to that parser
// what the author meant.
#include "project/xml_text.h"

#include <gtest/gtest.h>

#include "project/description.h"
#include "project/encoding.h"
#include "styles/style_values.h"
#include "support/xml_parser.h"

namespace quillora {
namespace {

std::string savedBytes(const Text& text) {
  const ByteBlock bytes = utf8FileBytes(text);
  return std::string(bytes.begin(), bytes.end());
}

// Where the typed text goes.
enum class Field { Title, StringValue, EntryName, Scope };
const char* const kFieldNames[] = {"title", "string value", "entry name", "scope"};

// A file the program loaded, with that field once written wholly in CDATA or not.
Text loadedFile(bool cdata) {
  const Text old = cdata ? "<![CDATA[old]]>" : "old";
  return "<?xml version=\"1.0\"?>\n<x>\n<title>" + old + "</title><author>A</author>\n"
         "<string name=\"s\" package=\"p\">" + old + "</string><color name=\"c\">#fff</color>\n</x>";
}

// The field set to the typed text, saved; what reading the save gives back.
Text saveTyped(Field field, bool cdata, const Text& typed) {
  if (field == Field::Title) {
    ThemeDescription d = parseDescription(loadedFile(cdata));
    d.title = typed;
    return formatDescription(d);
  }
  StyleValuesDocument document = parseStyleValuesDocument(loadedFile(cdata));
  StyleEntry& entry = document.entries.at(0);
  (field == Field::StringValue ? entry.value : field == Field::EntryName ? entry.name : entry.scope) = typed;
  return formatStyleValuesDocument(document);
}

Text readBack(Field field, const Text& saved) {
  if (field == Field::Title) return parseDescription(decodeUtf8Bytes(utf8FileBytes(saved))).title;
  const StyleEntry entry = parseStyleValuesDocument(decodeUtf8Bytes(utf8FileBytes(saved))).entries.at(0);
  return field == Field::StringValue ? entry.value : field == Field::EntryName ? entry.name : entry.scope;
}

// What the parser gives for the field.
std::string parsedField(Field field, const test::ParsedXml& parsed) {
  if (field == Field::Title) return parsed.find("title", 1)->text;
  const test::ParsedElement* entry = parsed.find("string", 1);
  if (field == Field::StringValue) return entry->text;
  return entry->attributes.at(field == Field::EntryName ? "name" : "package");
}

TEST(XmlText, TypedTextIsSavedWellFormedAndReadsBackAsTyped) {
  struct Case {
    Text typed;
    // What an XML reader shows when written as text, as UTF-8: the typed text
    // itself when empty. Inside CDATA and in attributes it is always the typed text.
    std::string readerText;
    // The bytes of a string value written as text, when the case pins them.
    Text valueBytes;
  } cases[] = {
      {"Tom & \"Jerry\" <3", "", "Tom &amp; \"Jerry\" &lt;3"},
      {"a&b<c", "", "a&amp;b&lt;c"},
      {"]]>", "", "]]&gt;"},
      {"x]]>y]]]>", "", "x]]&gt;y]]]&gt;"},
      {"<![CDATA[x]]>", "", "&lt;![CDATA[x]]&gt;"},
      {"&amp; &#x4E2D;", "", "&amp;amp; &amp;#x4E2D;"},
      // Well-formed elements are markup: the reader shows their text.
      {"<b>Bold</b> text", "Bold text", "<b>Bold</b> text"},
      {"<xliff:g id=\"n\">%d</xliff:g> files", "%d files", "<xliff:g id=\"n\">%d</xliff:g> files"},
      {"<br/>a<i>b<u>c</u></i>", "abc", "<br/>a<i>b<u>c</u></i>"},
      // Markup that is not well-formed is the characters themselves.
      {"a<b>c", "", "a&lt;b>c"},
      {"</b>x<b>", "", "&lt;/b>x&lt;b>"},
      {"<b>x</i>", "", "&lt;b>x&lt;/i>"},
      {"<b a=\"1&2\">x</b>", "", "&lt;b a=\"1&amp;2\">x&lt;/b>"},
      {"<b x=1>y</b>", "", "&lt;b x=1>y&lt;/b>"},
      {"<3 <1a>", "", "&lt;3 &lt;1a>"},
      {"a <!-- note --> b", "a  b", "a <!-- note --> b"},
      {"a <!-- no -- good --> b", "", "a &lt;!-- no -- good --> b"},
      {"中文 & 'q' > p"_text, "", "中文 &amp; 'q' > p"_text},
      {"tab\there", "", "tab\there"},
      {"  spaced  ", "", "  spaced  "},
  };
  for (const Case& c : cases) {
    for (Field field : {Field::Title, Field::StringValue, Field::EntryName, Field::Scope}) {
      for (bool cdata : {false, true}) {
        SCOPED_TRACE(kFieldNames[static_cast<int>(field)] + std::string(cdata ? ", CDATA file: " : ": ") +
                     textToUtf8(c.typed));
        const Text saved = saveTyped(field, cdata, c.typed);
        const test::ParsedXml parsed = test::parseXml(savedBytes(saved));
        ASSERT_TRUE(parsed.wellFormed) << parsed.error << "\n" << textToUtf8(saved);
        EXPECT_EQ(readBack(field, saved), c.typed);
        const bool asText = !cdata && (field == Field::Title || field == Field::StringValue);
        EXPECT_EQ(parsedField(field, parsed), asText && !c.readerText.empty() ? c.readerText : textToUtf8(c.typed));
        if (asText && field == Field::StringValue) {
          EXPECT_NE(saved.find(">" + c.valueBytes + "</string>"), Text::npos) << textToUtf8(saved);
        }
        // Everything else of the file is as it was.
        if (field != Field::Title) {
          EXPECT_NE(saved.find("<color name=\"c\">#fff</color>"), Text::npos);
        } else {
          EXPECT_NE(saved.find("<author>A</author>"), Text::npos);
        }
        if (field != Field::StringValue) {
          const Text old = cdata ? "<![CDATA[old]]>" : "old";
          EXPECT_NE(saved.find(">" + old + "</string>"), Text::npos) << "an unedited value keeps its bytes";
        }
      }
    }
  }
}

TEST(XmlText, CharactersXmlCannotHoldAreLeftOutOfTypedText) {
  for (Field field : {Field::Title, Field::StringValue, Field::EntryName}) {
    for (bool cdata : {false, true}) {
      const Text saved = saveTyped(field, cdata, "a\x01" "b\x1A" "c\x0B");
      ASSERT_TRUE(test::parseXml(savedBytes(saved)).wellFormed) << textToUtf8(saved);
      EXPECT_EQ(readBack(field, saved), "abc");
    }
  }
  // Tabs and line breaks in an attribute are kept as references: a reader would make them spaces.
  const Text saved = saveTyped(Field::EntryName, false, "a\tb\r\nc");
  EXPECT_EQ(test::parseXml(savedBytes(saved)).find("string")->attributes.at("name"), "a\tb\r\nc");
  EXPECT_EQ(readBack(Field::EntryName, saved), "a\tb\r\nc");
}

TEST(XmlText, ReadTextIsShownAsAReaderShowsIt) {
  struct Case {
    const char* label;
    std::string raw;
    Text shown;
    bool wholeCdata;
  } cases[] = {
      {"predefined entities", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'", false},
      {"numeric references", "&#x4E2D;&#25991;&#35;fff", "中文#fff"_text, false},
      {"markup as it stands", "a <b>&amp;</b> <xliff:g id=\"&amp;\">x</xliff:g>", "a <b>&</b> <xliff:g id=\"&amp;\">x</xliff:g>",
       false},
      {"CDATA as its contents", "<![CDATA[<b>&amp;]]>", "<b>&amp;", true},
      {"sections back to back", "<![CDATA[a]]]]><![CDATA[>b]]>", "a]]>b", true},
      {"a section among text", "x<![CDATA[y]]>", "xy", false},
      {"comments and instructions stay", "a<!--c--><?pi d?>", "a<!--c--><?pi d?>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const xml::ReadText read = xml::readContent(c.raw);
    EXPECT_EQ(read.text, c.shown);
    EXPECT_EQ(read.mended, c.raw);  // nothing to mend
    EXPECT_EQ(read.repairs.count, 0);
    EXPECT_EQ(read.wholeCdata, c.wholeCdata);
  }
}

TEST(XmlText, BrokenTextIsReadLenientlyAndMendedInPlace) {
  struct Case {
    const char* label;
    std::string raw;
    Text shown, mended;
    int repairs;
    xml::Flaw first;
  } cases[] = {
      {"a bare ampersand", "iTunes &; Tienda &#x4E2D;", "iTunes &; Tienda 中"_text, "iTunes &amp;; Tienda &#x4E2D;", 1,
       xml::Flaw::BareAmpersand},
      {"an entity nothing declares", "a&nbsp;b", "a&nbsp;b", "a&amp;nbsp;b", 1, xml::Flaw::UnknownEntity},
      {"a reference to a character XML forbids", "&#1;", "&#1;", "&amp;#1;", 1, xml::Flaw::BareAmpersand},
      {"a hexadecimal reference with a capital X", "&#X41;", "&#X41;", "&amp;#X41;", 1, xml::Flaw::BareAmpersand},
      {"a stray less-than", "1 < 2 <b>x</b>", "1 < 2 <b>x</b>", "1 &lt; 2 <b>x</b>", 1, xml::Flaw::StrayLessThan},
      {"an element left open", "a<b>c", "a<b>c", "a&lt;b>c", 1, xml::Flaw::StrayLessThan},
      {"control characters", "a\x1A" "b\x01", "ab", "ab", 2, xml::Flaw::ForbiddenCharacter},
      {"control characters in a comment", "<!-- a\x1A -->", "<!-- a -->", "<!-- a -->", 1, xml::Flaw::ForbiddenCharacter},
      {"a double hyphen in a comment", "<!-- a--b -->", "<!-- a- -b -->", "<!-- a- -b -->", 1, xml::Flaw::BrokenComment},
      {"a cdata end in text", "a]]>b", "a]]>b", "a]]&gt;b", 1, xml::Flaw::CdataEndInText},
      {"an ampersand in markup's attribute", "<b a=\"x&y\">z</b>", "<b a=\"x&amp;y\">z</b>", "<b a=\"x&amp;y\">z</b>", 1,
       xml::Flaw::BareAmpersand},
      // A stray lead byte is saved as "?" whatever: it becomes that here, so its neighbours stay as they are.
      {"a control byte after a stray lead byte", "a\xC4\x0F", "a?", "a?", 1, xml::Flaw::ForbiddenCharacter},
      {"a repeated attribute in markup", "<b a=\"1\" a=\"2\">z</b>", "<b a=\"1\">z</b>", "<b a=\"1\">z</b>", 1,
       xml::Flaw::RepeatedAttribute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const xml::ReadText read = xml::readContent(c.raw);
    EXPECT_EQ(read.text, c.shown);
    EXPECT_EQ(read.mended, c.mended);
    EXPECT_EQ(read.repairs.count, c.repairs);
    EXPECT_EQ(read.repairs.first, c.first);
    // The mended bytes read as the broken ones did, and need nothing more.
    const xml::ReadText again = xml::readContent(read.mended);
    EXPECT_EQ(again.text, read.text);
    EXPECT_EQ(again.repairs.count, 0);
    EXPECT_TRUE(test::parseXml("<r>" + textToUtf8(read.mended) + "</r>").wellFormed);
  }
}

}  // namespace
}  // namespace quillora
