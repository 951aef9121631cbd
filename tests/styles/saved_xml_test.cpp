// Fixtures of the shapes real theme files take, loaded and saved. Here the saved
// entries are checked by value; tests/scripts/saved_xml_check.sh runs these with
// QUILLORA_SAVED_XML set and checks with an XML parser that each saved file is
// well-formed and, where nothing was edited, means what the fixture meant.
#include <gtest/gtest.h>

#include <cstdlib>

#include "project/description.h"
#include "project/encoding.h"
#include "project/files.h"
#include "styles/style_values_file.h"
#include "support/path_text.h"
#include "support/scratch.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Where the script wants the fixture and the saved file, or nowhere.
void handOver(const std::string& name, const fs::path& fixture, const fs::path& saved) {
  // Unset or empty, as in an ordinary test run, nothing is copied.
  const char* folder = std::getenv("QUILLORA_SAVED_XML");
  if (!folder || !*folder) return;
  fs::create_directories(folder);
  // The shared name pairs the two files for the script. Overwriting lets a second run use the same
  // folder, where copy_file would otherwise fail.
  fs::copy_file(fixture, fs::path(folder) / (name + ".in.xml"), fs::copy_options::overwrite_existing);
  fs::copy_file(saved, fs::path(folder) / (name + ".out.xml"), fs::copy_options::overwrite_existing);
}

// Loads as 10 entries: bg, the empty dimen, the four strings from bold to cdata, the item f,
// chinese and both dup lines. The comments, the style, the array, the plurals and the processing
// instruction are not entries. The repeated name stays as two entries.
const std::string kValues =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- made by hand -->\n"
    "<MIUI_Theme_Values template=\"LightTemplate\" xmlns:xliff=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
    "  <!-- <color name=\"commented\">#000</color> -->\n"
    "  <color name=\"bg\" package=\"miui\">#ff112233</color>\n"
    "  <dimen name=\"statusbar_battery_size\"/>\n"
    "  <string name=\"bold\">a<b>bold</b> c <xliff:g id=\"n\">%1$s</xliff:g></string>\n"
    "  <string name=\"nested\">x<string>y</string>z</string>\n"
    "  <string name=\"entities\">&amp;&lt;&#x4E2D;</string>\n"
    "  <string name=\"cdata\"><![CDATA[<b>not markup</b>]]></string>\n"
    "  <item name=\"f\" type=\"dimen\" format=\"float\">0.5</item>\n"
    "  <style name=\"Clock\">\n    <item name=\"android:textSize\">12sp</item>\n  </style>\n"
    "  <string-array name=\"arr\"><item>one</item><item>two</item></string-array>\n"
    "  <plurals name=\"p\"><item quantity=\"one\">1</item></plurals>\n"
    "  <?processing keep?>\n"
    "  <string name=\"chinese\">设置</string>\n"
    "  <bool name=\"dup\">true</bool>\n  <bool name=\"dup\">false</bool>\n"
    "</MIUI_Theme_Values>\n"_text;

// The bytes are a std::string because the UTF-16 fixture has a zero byte in each ASCII character,
// where a C string would end.
struct ValuesCase {
  const char* name;
  std::string bytes;  // the fixture as it lies on disk
};

TEST(SavedXml, ThemeValuesKeepTheirMeaningThroughALoadAndASave) {
  const std::string utf8Text = textToUtf8(Text(kValues));
  std::string gbk = kValues;  // the core's literals are system-code-page texts already
  // The first "utf-8" is the one in the XML declaration, so the declared encoding changes along
  // with the bytes.
  gbk.replace(gbk.find("utf-8"), 5, "GBK");
  // UTF-16 behind its mark; its characters are all in the BMP.
  std::string utf16 = "\xFF\xFE";
  std::string declared = utf8Text;
  declared.replace(declared.find("utf-8"), 5, "UTF-16");
  for (std::size_t i = 0; i < declared.size();) {
    const unsigned char b = static_cast<unsigned char>(declared[i]);
    // The number of bytes that follow the lead byte. Two is the most needed, as a BMP character
    // takes at most three bytes in UTF-8.
    const int more = b < 0x80 ? 0 : b < 0xE0 ? 1 : 2;
    // The lead byte gives its low bits and each following byte six more. For E8 AE BE: 8, then
    // 0x22E, then 0x8BBE.
    char32_t c = more == 0 ? b : b & (more == 1 ? 0x1F : 0x0F);
    for (int k = 1; k <= more; ++k) c = (c << 6) | (static_cast<unsigned char>(declared[i + k]) & 0x3F);
    i += 1 + more;
    // Low byte first, as the FF FE mark says: 0x8BBE is written BE 8B.
    utf16 += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  }
  const ValuesCase cases[] = {
      {"values_utf8", utf8Text},
      {"values_utf8_mark", "\xEF\xBB\xBF" + utf8Text},
      {"values_gbk", gbk},
      {"values_utf16", utf16},
  };
  for (const ValuesCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder scratch;
    const fs::path fixture = scratch.path() / "in.xml";
    const fs::path saved = scratch.path() / "theme_values.xml";
    test::writeBytes(fixture, c.bytes);
    const StyleValuesDocument document = readStyleValuesDocument(test::fsPath(fixture));
    EXPECT_EQ(document.fault, ReadFault::None);
    // Stops here on a wrong count, because the lines below index up to entry 7.
    ASSERT_EQ(document.entries.size(), 10u);
    // A self-closed element is still an entry, with an empty value.
    EXPECT_EQ(document.entries[1].value, "");
    // Markup inside a value is kept as it was written, tags and attributes included.
    EXPECT_EQ(document.entries[2].value, "a<b>bold</b> c <xliff:g id=\"n\">%1$s</xliff:g>");
    // The inner element has the outer one's name, so the value must run to the matching end tag
    // and not to the first one.
    EXPECT_EQ(document.entries[3].value, "x<string>y</string>z");
    EXPECT_EQ(document.entries[7].value, "设置"_text);
    // The document goes back just as it was read; a difference found below comes from writing or
    // from reading again.
    ASSERT_TRUE(writeStyleValuesDocument(test::fsPath(saved), document));
    handOver(c.name, fixture, saved);
    // Loaded again, the saved file gives the same entries.
    const StyleValuesDocument again = readStyleValuesDocument(test::fsPath(saved));
    ASSERT_EQ(again.entries.size(), document.entries.size());
    for (std::size_t i = 0; i < again.entries.size(); ++i) {
      EXPECT_EQ(again.entries[i].name, document.entries[i].name);
      EXPECT_EQ(again.entries[i].value, document.entries[i].value);
      EXPECT_EQ(again.entries[i].scope, document.entries[i].scope);
      EXPECT_EQ(again.entries[i].attributes, document.entries[i].attributes);
    }
  }
}

TEST(SavedXml, AnEditedThemeFileStaysWellFormed) {
  test::ScratchFolder scratch;
  const fs::path fixture = scratch.path() / "in.xml";
  const fs::path saved = scratch.path() / "theme_values.xml";
  test::writeBytes(fixture, textToUtf8(Text(kValues)));
  StyleValuesDocument document = readStyleValuesDocument(test::fsPath(fixture));
  // Takes out bg, the entry right after the commented-out colour.
  document.entries.erase(document.entries.begin());
  // The last entry is the second dup, which held false.
  document.entries.back().value = "changed";
  document.entries.push_back({"added", "color", "#fff", "miui"});
  ASSERT_TRUE(writeStyleValuesDocument(test::fsPath(saved), document));
  handOver("edited_values", fixture, saved);
  // The raw bytes are searched because the place of comments and line breaks does not show in the
  // loaded entries.
  const std::string bytes = test::readBytes(saved);
  // With bg gone, the comment is followed directly by the dimen. The saved line ends in CR LF and
  // is indented by four spaces, though the fixture has LF and two.
  EXPECT_NE(bytes.find("<!-- <color name=\"commented\">#000</color> -->\r\n    <dimen"), std::string::npos);
  // The added entry comes last, right before the closing tag, and its scope is written as the
  // package attribute.
  EXPECT_NE(bytes.find("<color name=\"added\" package=\"miui\">#fff</color>\r\n</MIUI_Theme_Values>"), std::string::npos);
}

// Mixes CDATA, an entity, a self-closed element and elements nested per locale, so that reading
// has to cope with each form.
const Text kDescription =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- theme -->\n<theme version=\"3\">\n"
    "  <designer>D</designer>\n  <title><![CDATA[K20 Explorer]]></title>\n"
    "  <titles>\n    <title locale=\"zh_CN\">探索者</title>\n  </titles>\n"
    "  <author>A &amp; B</author>\n  <version>1.0</version>\n  <uiVersion>10</uiVersion>\n"
    "  <description><![CDATA[a <b> c]]></description>\n"
    "  <descriptions><description locale=\"zh_CN\">说明</description></descriptions>\n"
    "  <editorVersion/>\n  <moduleVersion>1</moduleVersion>\n</theme>"_text;

TEST(SavedXml, DescriptionKeepsItsMeaningThroughALoadAndASave) {
  const std::string file = textToUtf8(kDescription);
  test::ScratchFolder scratch;
  const fs::path fixture = scratch.path() / "in.xml";
  const fs::path saved = scratch.path() / "description.xml";
  test::writeBytes(fixture, file);
  const ThemeDescription d = readDescriptionFile(fixture.string());
  // The CDATA wrapper is gone from the loaded title, and in the author below &amp; has become a
  // plain &.
  EXPECT_EQ(d.title, "K20 Explorer");
  EXPECT_EQ(d.author, "A & B");
  // Formatting gives text, which is turned into UTF-8 file bytes before it is written.
  ASSERT_TRUE(writeWholeFile(saved.string(), utf8FileBytes(formatDescription(d))));
  handOver("description", fixture, saved);
  const ThemeDescription again = readDescriptionFile(saved.string());
  EXPECT_EQ(again.title, d.title);
  EXPECT_EQ(again.others, d.others);
  EXPECT_EQ(again.rootName, "theme");
}

TEST(SavedXml, AnEditedDescriptionStaysWellFormed) {
  test::ScratchFolder scratch;
  const fs::path fixture = scratch.path() / "in.xml";
  const fs::path saved = scratch.path() / "description.xml";
  test::writeBytes(fixture, textToUtf8(kDescription));
  ThemeDescription d = readDescriptionFile(fixture.string());
  // The zh_CN title and the zh_CN description lie in separate lists but load as one locale. The
  // edits below index it, so the test stops if it is not there.
  ASSERT_EQ(d.locales.size(), 1u);
  // Both characters have a meaning in XML, so they must come back as plain text after a save.
  d.designer = "D & <E>";
  // "]]>" ends a CDATA section, so a description holding it must be written in a way that does not
  // cut it short. The line break has to survive as well.
  d.description = "line ]]> one\nline two";
  d.locales[0].author = "作者 \"甲\""_text;
  // A new locale with an empty field, and with a lone "<" that starts no tag.
  d.locales.push_back({"en_US", "Explorer & co", "A", "", "<b>bold</b> <3"});
  ASSERT_TRUE(writeWholeFile(saved.string(), utf8FileBytes(formatDescription(d))));
  handOver("edited_description", fixture, saved);
  const ThemeDescription again = readDescriptionFile(saved.string());
  EXPECT_EQ(again.designer, d.designer);
  EXPECT_EQ(again.description, d.description);
  // Compares the edited and the added locale in full, and their order.
  EXPECT_EQ(again.locales, d.locales);
}

}  // namespace
}  // namespace quillora
