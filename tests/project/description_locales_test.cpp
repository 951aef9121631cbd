// The designer, the description and the per-locale lists through a load, an
// edit and a save: each saved file is read back by expat and by the program,
// and what was not edited keeps its bytes.
#include "project/description_locales.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "project/description.h"
#include "project/encoding.h"
#include "support/xml_parser.h"

namespace quillora {
namespace {

// A description as theme repositories keep it: a <theme> root, texts in
// CDATA, the lists beside their fields, line feeds.
const Text kTheme =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<theme>\n"
    "    <title><![CDATA[Ocean]]></title>\n"
    "    <titles>\n"
    "        <title locale=\"zh_CN\"><![CDATA[海洋]]></title>\n"
    "        <title locale=\"en_US\"><![CDATA[Ocean]]></title>\n"
    "    </titles>\n"
    "    <designer><![CDATA[Studio]]></designer>\n"
    "    <designers>\n"
    "        <designer locale=\"zh_CN\"><![CDATA[工作室]]></designer>\n"
    "    </designers>\n"
    "    <author><![CDATA[Li]]></author>\n"
    "    <authors>\n"
    "        <author locale=\"zh_CN\"><![CDATA[李]]></author>\n"
    "        <author locale=\"en_US\"><![CDATA[Li]]></author>\n"
    "    </authors>\n"
    "    <version><![CDATA[1.0.0]]></version>\n"
    "    <uiVersion><![CDATA[10]]></uiVersion>\n"
    "    <description><![CDATA[Blue\nand calm]]></description>\n"
    "    <descriptions>\n"
    "        <description locale=\"zh_CN\"><![CDATA[蓝色]]></description>\n"
    "        <description locale=\"en_US\"><![CDATA[Blue]]></description>\n"
    "    </descriptions>\n"
    "    <platform>1</platform>\n"
    "</theme>\n"_text;

// An older one as the program has always saved it: plain text, no lists.
const Text kPlain =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n    <title>Ocean</title>\r\n"
    "    <author>Li</author>\r\n    <version>1.0</version>\r\n    <uiVersion>2</uiVersion>\r\n</MIUI-Theme>";
// The last field line of kPlain. Expected pieces start with it to pin new elements directly behind
// that field, so it has to match the end of kPlain byte for byte.
const Text kPlainEnd = "    <uiVersion>2</uiVersion>\r\n";

// What a reader of the saved bytes finds beyond the five fields, by locale.
struct Extras {
  // Both stay empty when the element is missing, so a missing element and an empty one compare
  // equal.
  std::string designer, description;
  // The array index is the position in kLocaleColumns, in both functions that fill it. The map
  // sorts by locale, so the order of rows plays no part in a comparison.
  std::map<std::string, std::array<std::string, 4>> rows;
  bool operator==(const Extras&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failed comparison, so
// it must stay in the namespace of Extras.
void PrintTo(const Extras& e, std::ostream* out) {
  *out << "designer=" << e.designer << " description=" << e.description;
  for (const auto& [locale, texts] : e.rows)
    *out << " " << locale << "={" << texts[0] << "|" << texts[1] << "|" << texts[2] << "|" << texts[3] << "}";
}

// Turns the description in memory into what its saved file should yield, by the same rules a
// reader of the file follows. The tests hold it against readByExpat() and against a second parse.
Extras expected(const ThemeDescription& d) {
  Extras e{textToUtf8(d.designer), textToUtf8(d.description), {}};
  for (const LocaleTexts& row : d.locales) {
    // Once a row is stored for a locale, later rows with that locale are ignored, as the first
    // item wins in readByExpat().
    if (e.rows.count(textToUtf8(row.locale))) continue;
    std::array<std::string, 4> texts;
    for (std::size_t c = 0; c < 4; ++c) texts[c] = textToUtf8(columnText(row, kLocaleColumns[c]));
    // A row with four empty texts adds no entry, because nothing is written for it: a zh_TW row
    // without texts leaves kPlain unchanged.
    if (texts != std::array<std::string, 4>{}) e.rows[textToUtf8(row.locale)] = texts;
  }
  return e;
}

// Collects the same facts from expat's elements, without the program's own parser, so a mistake
// shared by parseDescription() and formatDescription() would still show.
Extras readByExpat(const test::ParsedXml& xml) {
  Extras e;
  // Depth 1 means a direct child of the root, so a localized <designer> inside <designers>, at
  // depth 2, is not taken for the field.
  if (const test::ParsedElement* designer = xml.find("designer", 1)) e.designer = designer->text;
  if (const test::ParsedElement* description = xml.find("description", 1)) e.description = description->text;
  // The index of the list being walked, or -1 outside the four lists.
  int column = -1;
  std::map<std::string, std::array<bool, 4>> seen;
  // The walk needs document order: a list at depth 1 sets the column, and the depth 2 items after
  // it belong to that list.
  for (const test::ParsedElement& element : xml.elements) {
    if (element.depth == 1) {
      // Reset at each child of the root, so what sits inside <platform> or another element after a
      // list is not counted as an item of it.
      column = -1;
      for (std::size_t c = 0; c < 4; ++c)
        if (element.name == listName(kLocaleColumns[c])) column = static_cast<int>(c);
    } else if (element.depth == 2 && column != -1 && element.name == itemName(kLocaleColumns[column]) &&
               element.attributes.count("locale")) {
      const std::string& locale = element.attributes.at("locale");
      // The first item for a locale and column wins. The flag is separate from the text because a
      // first item may be empty and must still shut out a repeat.
      if (seen[locale][column]) continue;
      seen[locale][column] = true;
      // An item with empty text also makes an entry here, whereas expected() drops a row with no
      // texts. The comparison therefore fails if a save leaves items behind for such a row.
      e.rows[locale][column] = element.text;
    }
  }
  return e;
}

std::string utf8(const Text& text) { return textToUtf8(text); }

TEST(DescriptionLocales, ReadFromATheme) {
  const ThemeDescription d = parseDescription(kTheme);
  EXPECT_EQ(d.title, "Ocean");
  EXPECT_EQ(d.designer, "Studio");
  EXPECT_EQ(d.description, "Blue\nand calm");
  // Rows are joined across the four lists by locale. <designers> has no en_US item, so that row's
  // designer is empty.
  const std::vector<LocaleTexts> rows = {{"zh_CN", "海洋"_text, "李"_text, "工作室"_text, "蓝色"_text},
                                         {"en_US", "Ocean", "Li", "", "Blue"}};
  EXPECT_EQ(d.locales, rows);
  // Unedited, every element keeps its bytes; only the five fields move to the front.
  const Text saved = formatDescription(d);
  // The line feeds inside <titles> show that the list was copied whole. In the last piece the CRLF
  // between the two elements is the writer's, while the line feed after <descriptions> is the
  // file's.
  for (const Text& kept : std::initializer_list<Text>{
           "<titles>\n        <title locale=\"zh_CN\"><![CDATA[海洋]]></title>\n"_text, "<designer><![CDATA[Studio]]>",
           "<description><![CDATA[Blue\nand calm]]></description>\r\n    <descriptions>\n"})
    EXPECT_NE(saved.find(kept), Text::npos) << kept;
  EXPECT_EQ(readByExpat(test::parseXml(utf8(saved))), expected(d));
}

TEST(DescriptionLocales, EditsAreWrittenInTheFilesOwnForm) {
  using Edit = std::function<void(ThemeDescription&)>;
  // One edit on one file. The pieces are searched for in the saved text, and the loop below puts
  // each case through the same further checks.
  struct Case {
    const char* label;
    Text file;
    Edit edit;
    std::vector<Text> present;  // byte for byte in the saved file
    std::vector<Text> absent;
  } cases[] = {
      {"a theme's localized title changed", kTheme, [](ThemeDescription& d) { d.locales[1].title = "Sea & <sky>"; },
       {"<title locale=\"en_US\"><![CDATA[Sea & <sky>]]></title>\n    </titles>",
        "<title locale=\"zh_CN\"><![CDATA[海洋]]></title>\n"_text, "<author locale=\"en_US\"><![CDATA[Li]]></author>"},
       {}},
      {"a row added to a theme takes each list's indentation, in CDATA", kTheme,
       [](ThemeDescription& d) { d.locales.push_back({"zh_TW", "海洋"_text, "", "", "藍色"_text}); },
       {"<title locale=\"en_US\"><![CDATA[Ocean]]></title>\n        <title locale=\"zh_TW\"><![CDATA[海洋]]></title>\n"
        "    </titles>"_text,
        "<description locale=\"zh_TW\"><![CDATA[藍色]]></description>\n    </descriptions>"_text},
       {"<author locale=\"zh_TW\"", "<designer locale=\"zh_TW\""}},
      {"a row removed takes its lines along", kTheme, [](ThemeDescription& d) { d.locales.erase(d.locales.begin() + 1); },
       {"<titles>\n        <title locale=\"zh_CN\"><![CDATA[海洋]]></title>\n    </titles>"_text,
        "<author locale=\"zh_CN\"><![CDATA[李]]></author>\n    </authors>"_text},
       {"en_US"}},
      {"every row removed leaves no lists", kTheme, [](ThemeDescription& d) { d.locales.clear(); },
       {"<platform>1</platform>", "<designer><![CDATA[Studio]]></designer>"},
       {"<titles", "<designers", "<authors", "<descriptions", "locale="}},
      {"the designer emptied, the description changed", kTheme,
       [](ThemeDescription& d) {
         // An element that was in the file stays when its text is emptied, here as an empty CDATA
         // section. One the file lacked is not added for an empty text, as the cases on kPlain
         // show.
         d.designer.clear();
         d.description = "Green\nand calm";
       },
       {"<designer><![CDATA[]]></designer>", "<description><![CDATA[Green\nand calm]]></description>"}, {}},
      {"an older file gets plain text after the five fields", kPlain,
       [](ThemeDescription& d) {
         d.designer = "A & B";
         // The line feed in the text is kept as typed although the lines between elements end in
         // CRLF, and < is escaped because this file uses no CDATA.
         d.description = "one\ntwo <3";
       },
       {kPlainEnd + "    <designer>A &amp; B</designer>\r\n    <description>one\ntwo &lt;3</description>\r\n</MIUI-Theme>"},
       {"CDATA"}},
      {"a file without lists gets the one an en_US row fills", kPlain,
       [](ThemeDescription& d) { d.locales.push_back({"en_US", "Ocean", "", "", ""}); },
       {kPlainEnd + "    <titles>\r\n        <title locale=\"en_US\">Ocean</title>\r\n    </titles>\r\n</MIUI-Theme>"},
       {"<authors", "<designers", "<descriptions", "<designer>", "<description>"}},
      {"everything added, in order", kPlain,
       [](ThemeDescription& d) {
         d.designer = "D";
         d.description = "E";
         d.locales.push_back({"zh_CN", "t", "a", "d", "e"});
         // This row has a title alone, so en_US appears in <titles> and in none of the other
         // lists.
         d.locales.push_back({"en_US", "T", "", "", ""});
       },
       {kPlainEnd + "    <designer>D</designer>\r\n    <description>E</description>\r\n    <titles>\r\n"
                    "        <title locale=\"zh_CN\">t</title>\r\n        <title locale=\"en_US\">T</title>\r\n"
                    "    </titles>\r\n    <authors>\r\n        <author locale=\"zh_CN\">a</author>\r\n    </authors>\r\n"
                    "    <designers>\r\n        <designer locale=\"zh_CN\">d</designer>\r\n    </designers>\r\n"
                    "    <descriptions>\r\n        <description locale=\"zh_CN\">e</description>\r\n"
                    "    </descriptions>\r\n</MIUI-Theme>"},
       {}},
      {"what the file lacked and is left empty is not written", kPlain,
       [](ThemeDescription& d) { d.locales.push_back({"zh_TW", "", "", "", ""}); }, {kPlain}, {}},
      {"a new element goes beside the kept one before it",
       "<theme><title><![CDATA[T]]></title><editorVersion/><titles><title locale=\"zh_CN\">t</title></titles>"
       "<platform>1</platform></theme>",
       [](ThemeDescription& d) {
         // The new <designer> is expected between <editorVersion/> and <titles>, and in CDATA like
         // the file's <title>.
         d.designer = "D";
         // <authors> is new here, so it gets the writer's own indentation and CDATA, while the
         // existing <titles> keeps its compact, plain form.
         d.locales[0].author = "a";
       },
       {"    <editorVersion/>\r\n    <designer><![CDATA[D]]></designer>\r\n"
        "    <titles><title locale=\"zh_CN\">t</title></titles>\r\n"
        "    <authors>\r\n        <author locale=\"zh_CN\"><![CDATA[a]]></author>\r\n    </authors>\r\n"
        "    <platform>1</platform>"},
       {}},
      {"a compact list stays compact; a self-closing one opens",
       "<theme><titles><title locale=\"zh_CN\">t</title></titles><authors/><designer/></theme>",
       [](ThemeDescription& d) {
         // The title joins <titles> on the same line and the author opens <authors/>. With no
         // designer text, <designer/> stays self-closing.
         d.locales.push_back({"en_US", "T", "A", "", ""});
       },
       {"<titles><title locale=\"zh_CN\">t</title><title locale=\"en_US\">T</title></titles>",
        "<authors><author locale=\"en_US\">A</author></authors>", "<designer/>"},
       {}},
      {"items no row reads stay; a removed locale goes with its repeats",
       "<theme><titles>\n  <title>plain</title>\n  <title locale=\"zh_CN\">a</title>\n  <title locale=\"zh_CN\">b</title>\n"
       "  <title locale=\"en_US\">c</title>\n  <!-- note -->\n</titles></theme>",
       [](ThemeDescription& d) {
         // The title without a locale makes no row and the two zh_CN titles make one, which leaves
         // two. A failure returns from this lambda alone, before locales[0] is touched.
         ASSERT_EQ(d.locales.size(), 2u);
         EXPECT_EQ(d.locales[0].title, "a");
         // Removing the one zh_CN row has to take both of its items, a and b, out of the file; a
         // leftover b would be read as the title for zh_CN next time.
         d.locales.erase(d.locales.begin());
       },
       {"<titles>\n  <title>plain</title>\n  <title locale=\"en_US\">c</title>\n  <!-- note -->\n</titles>"}, {"zh_CN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ThemeDescription d = parseDescription(c.file);
    c.edit(d);
    const Text saved = formatDescription(d);
    for (const Text& piece : c.present) EXPECT_NE(saved.find(piece), Text::npos) << piece << "\nin\n" << saved;
    for (const Text& piece : c.absent) EXPECT_EQ(saved.find(piece), Text::npos) << piece << "\nin\n" << saved;
    const test::ParsedXml xml = test::parseXml(utf8(saved));
    // Stops the test here, since the comparisons below mean nothing on a file that expat could not
    // parse.
    ASSERT_TRUE(xml.wellFormed) << xml.error << "\n" << saved;
    EXPECT_EQ(readByExpat(xml), expected(d));
    const ThemeDescription back = parseDescription(saved);
    // Both sides go through expected() because the rows themselves may differ: the empty zh_TW row
    // is in d but, never written, not in back.
    EXPECT_EQ(expected(back), expected(d));
    EXPECT_EQ(back.title, d.title);
    EXPECT_EQ(formatDescription(back), saved) << "a second save changes nothing";
  }
}

// Writes each text into the fields and the four lists, once into a file of plain text without
// lists and once into one with CDATA and lists, and expects the program to read back exactly what
// was typed.
TEST(DescriptionLocales, TypedTextRoundTripsInEveryList) {
  // Each text breaks a careless writer in its own way: ]]> would end a CDATA section early, a bare
  // CR LF is turned into LF by an XML parser, and &amp; must come back as those five characters,
  // not as &.
  const Text awkward[] = {"Tom & \"Jerry\" <3", "]]>", "<b>bold</b> text", "a\r\nb", "&amp;"};
  for (const Text& file : {kPlain, kTheme}) {
    for (const Text& text : awkward) {
      SCOPED_TRACE(text);
      ThemeDescription d = parseDescription(file);
      d.designer = d.description = text;
      // The locale goes into a quoted attribute, so its & and quotation marks test the escaping
      // there, which CDATA can't provide.
      d.locales.push_back({"x&\"y\"", text, text, text, text});
      const Text saved = formatDescription(d);
      const test::ParsedXml xml = test::parseXml(utf8(saved));
      ASSERT_TRUE(xml.wellFormed) << xml.error << "\n" << saved;
      const ThemeDescription back = parseDescription(saved);
      EXPECT_EQ(back.designer, text);
      // The added row comes last again because its items were appended behind those of the locales
      // already in each list.
      EXPECT_EQ(back.locales.back(), d.locales.back());
    }
  }
}

}  // namespace
}  // namespace quillora
