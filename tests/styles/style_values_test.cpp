/*
 * Follows style entries from XML text to rows and back, both in memory and through files.
 * parseStyleValues and formatStyleValues deal in bare rows, while the document functions also
 * carry what is no entry, such as comments and style elements, so that saving can put it back.
 * Reading from a file adds the decoding of its bytes and a fault that tells whether the content
 * was read whole. Much of the proof is by round trip: saved text is read again and compared with
 * the rows, or saved a second time and has to come out the same. Tests that use files work in
 * scratch folders of their own.
 */
#include "styles/style_values.h"

#include <gtest/gtest.h>

#include "project/encoding.h"
#include "project/files.h"
#include "styles/style_values_file.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "support/xml_parser.h"

namespace quillora {

// Stands in the namespace of StyleEntry and not in the unnamed one below, so that
// argument-dependent lookup finds it when whole vectors of entries are compared. Only these five
// fields count; a difference in anything else an entry holds goes unnoticed here.
bool operator==(const StyleEntry& a, const StyleEntry& b) {
  return a.name == b.name && a.kind == b.kind && a.value == b.value && a.scope == b.scope && a.attributes == b.attributes;
}

// GoogleTest finds this by the type of its argument and uses it to print entries in failure
// messages. It shows the same fields that the comparison looks at, so a mismatch can be seen in
// the output.
void PrintTo(const StyleEntry& e, std::ostream* os) {
  *os << "{" << e.name << ", " << e.kind << ", " << e.value << ", " << e.scope << ", " << e.attributes << "}";
}

namespace {

using Rows = std::vector<StyleEntry>;

// Line ends are CRLF and the root's start tag has one of its own, so entries can follow directly.
// The footer has none, which makes the closing bracket the last character of a saved file.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n";
const std::string kFooter = "</MIUI_Theme_Values>";

// The kind goes out in the letter case it has, so String stays String. An empty scope leaves out
// the package attribute, while an empty name is still written. The attributes field is copied as
// it stands after the package and brings its own leading space. In a value, & and < are escaped
// but > is not.
TEST(StyleValues, WritesTheProgramsOwnForm) {
  Rows rows = {{"a", "color", "#ff0000", "android"},
               {"b c", "String", "x & <y>", "Android"},
               {"", "dimen", "", ""},
               {"d", "item", "1", "miui", " type=\"dimen\" format='float'"}};
  EXPECT_EQ(formatStyleValues(rows), kHeader +
                                         "    <color name=\"a\" package=\"android\">#ff0000</color>\r\n"
                                         "    <String name=\"b c\" package=\"Android\">x &amp; &lt;y></String>\r\n"
                                         "    <dimen name=\"\"></dimen>\r\n"
                                         "    <item name=\"d\" package=\"miui\" type=\"dimen\" format='float'>1</item>\r\n" +
                                         kFooter);
  EXPECT_EQ(formatStyleValues({}), kHeader + kFooter);
}

TEST(StyleValues, RowsOfAcceptedKindsSurviveSavingAndLoading) {
  const Text chinese = "主题颜色"_text;
  // Rows chosen because a careless save would change them: a literal &amp; that must not come back
  // as a bare &, a CRLF inside a value, blanks at both ends, an empty value, both kinds of quote,
  // and the name gap twice with different scopes, where both rows must survive in order.
  Rows rows = {
      {"status_bar_bg", "color", "#ff112233", "android"},
      {"max_lines", "integer", "3", ""},
      {chinese, "string", "你好，world &amp; more\r\nsecond line"_text, ""},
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
  const FsPath file(scratch / "theme_values.xml");
  ASSERT_TRUE(writeStyleValuesFile(FsPath(file), rows));
  const std::string saved = test::readBytes(file.bytes());
  // The file starts with the three-byte UTF-8 mark; behind it the bytes are exactly the formatted
  // text converted to UTF-8.
  EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(saved.substr(3), textToUtf8(formatStyleValues(rows)));
  EXPECT_EQ(saved.back(), '>');  // no line end, no terminator after the root

  Rows loaded = readStyleValuesFile(FsPath(file));
  EXPECT_EQ(loaded, rows);
  // Saving the loaded rows over the same file must not change a byte, so opening and saving
  // without an edit leaves the content as it was.
  ASSERT_TRUE(writeStyleValuesFile(FsPath(file), loaded));
  EXPECT_EQ(test::readBytes(file.bytes()), saved);
}

TEST(StyleValues, ReadsTheRowsThatTheScanFinds) {
  struct Case {
    const char* label;
    std::string text;
    Rows rows;
  };
  // Malformed text gives rows as well, by fixed rules. With </colour> in place of </color>, the
  // value of a runs up to that end tag and is #fff. With no end tag anywhere, a and b are both
  // still found, but their values are empty: #fff is not taken as the value of a. An unclosed
  // quote costs the name and not the row. An attribute without a value, such as foo, is dropped
  // from the attributes.
  const Case cases[] = {
      {"mixed-case kinds", "<COLOR name=\"a\">#fff</COLOR><Dimen name=\"b\">2dp</Dimen><Drawable name=\"c\">x</Drawable>",
       {{"a", "color", "#fff", ""}, {"b", "dimen", "2dp", ""}, {"c", "drawable", "x", ""}}},
      {"space right after <", "< color name=\"a\">#fff</color><bool name=\"b\">true</bool>", {{"b", "bool", "true", ""}}},
      {"tab for the space", "<color\tname=\"a\">#fff</color>", {}},
      {"line break for the space", "<color\r\n    name=\"a\">#fff</color>", {}},
      {"other kinds", "<colour name=\"a\">1</colour><integer-array name=\"b\">1</integer-array><Integer name=\"c\">7</Integer>",
       {{"c", "integer", "7", ""}}},
      {"attributes in any order, the others kept in theirs",
       "<color package=\"android\" name=\"a\">1</color><color name=\"b\" foo=\"x\" package=\"android\" bar='y'>2</color>",
       {{"a", "color", "1", "android"}, {"b", "color", "2", "android", " foo=\"x\" bar='y'"}}},
      {"the package as written",
       "<color name=\"a\" package=\"miui\">1</color>"
       "<color name=\"b\" package = \"android\">2</color>"
       "<color name=\"c\" package='android'>3</color>"
       "<color name=\"d\" package=\"Android\">4</color>"
       "<color name=\"e\" package=\" android\">5</color>",
       {{"a", "color", "1", "miui"}, {"b", "color", "2", "android"}, {"c", "color", "3", "android"},
        {"d", "color", "4", "Android"}, {"e", "color", "5", " android"}}},
      {"references decoded", "<string name=\"e\">&amp;&lt;&gt;&quot;&apos;&#x4E2D;</string>",
       {{"e", "string", "&<>\"'中"_text, ""}}},
      {"inner markup stays whole", "<string name=\"s\">Hello <b>bold</b> text</string><bool name=\"t\">1</bool>",
       {{"s", "string", "Hello <b>bold</b> text", ""}, {"t", "bool", "1", ""}}},
      {"inner markup of the entry's own kind",
       "<string name=\"a\">x<string>y</string>z</string><string name=\"b\">Hi <xliff:g id=\"n\">%1$s</xliff:g>!</string>",
       {{"a", "string", "x<string>y</string>z", ""}, {"b", "string", "Hi <xliff:g id=\"n\">%1$s</xliff:g>!", ""}}},
      {"an end tag inside a comment or CDATA does not end the value",
       "<string name=\"a\">x<!-- </string> -->y<![CDATA[</string>]]>z</string>",
       {{"a", "string", "x<!-- </string> -->y</string>z", ""}}},
      {"self-closing entries are empty values",
       "<dimen name=\"statusbar_battery_size\"/>\r\n    <color name=\"b\">#123</color><dimen name=\"c\" />",
       {{"statusbar_battery_size", "dimen", "", ""}, {"b", "color", "#123", ""}, {"c", "dimen", "", ""}}},
      {"arrays and styles hold no rows",
       "<string-array name=\"arr\">\r\n<item>one</item>\r\n<item>two</item>\r\n</string-array>"
       "<style name=\"s\"><item name=\"android:x\">1</item></style><plurals name=\"p\"><item quantity=\"one\">x</item>"
       "</plurals><item name=\"i\">3</item>",
       {{"i", "item", "3", ""}}},
      {"same name twice", "<color name=\"a\">1</color><color name=\"a\">2</color>",
       {{"a", "color", "1", ""}, {"a", "color", "2", ""}}},
      {"only the declaration and the root", kHeader + kFooter, {}},
      {"comments, CDATA and instructions are not read",
       "<!-- <color name=\"old\">#000</color> --><![CDATA[<color name=\"c\">1</color>]]>"
       "<?pi <color name=\"p\">1</color> ?><color name=\"new\">#fff</color>",
       {{"new", "color", "#fff", ""}}},
      {"no name attribute", "<color value=\"x\">1</color><string foo>2</string><bool id=\"q\">3</bool>",
       {{"", "color", "1", "", " value=\"x\""}, {"", "string", "2", ""}, {"", "bool", "3", "", " id=\"q\""}}},
      {"name without its closing quote", "<color name=\"abc>1</color>", {{"", "color", "1", ""}}},
      {"a quoted value may hold > and />",
       "<string name=\"x\" note=\"a>b\">v</string><string name='y/>' n='/>'>w</string>",
       {{"x", "string", "v", "", " note=\"a>b\""}, {"y/>", "string", "w", "", " n='/>'"}}},
      {"the name attribute itself", "<color xname=\"a\" name=\"b\">1</color>",
       {{"b", "color", "1", "", " xname=\"a\""}}},
      {"without its own end tag a value runs to the next end tag",
       "<color name=\"a\">#fff</colour><color name=\"b\">#000</color>",
       {{"a", "color", "#fff", ""}, {"b", "color", "#000", ""}}},
      {"no end tag at all", "<color name=\"a\">#fff<color name=\"b\">#000", {{"a", "color", "", ""}, {"b", "color", "", ""}}},
      {"a < without a >", "<color name=\"a\">1</color><color name=\"b\"", {{"a", "color", "1", ""}}},
      {"no tags at all", "plain text", {}},
      {"value with a line break",
       "<?xml version=\"1.0\"?>\r\n<MIUI_Theme_Values>\r\n<string name=\"m\">one\r\ntwo</string>\r\n</MIUI_Theme_Values>",
       {{"m", "string", "one\r\ntwo", ""}}},
      // A lead byte hides the "<" after it: the scan steps over the pair.
      {"a < inside a two-byte pair", "\xB0<color name=\"a\">1</color>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Order matters in this comparison: rows have to come in the order in which they stand in the
    // text, and repeated names are not merged.
    EXPECT_EQ(parseStyleValues(c.text), c.rows);
  }
}

// A real file's shape: LF line ends, a comment above the root and above entries,
// root attributes, a style with its items, entries of the package miui.
const std::string kThemeFile =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- theme values -->\n"
    "<MIUI_Theme_Values template=\"LightTemplate\" xmlns:xliff=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
    "  <!-- status bar -->\n"
    "  <COLOR name=\"a\" package=\"miui\" translatable=\"false\">#fff</COLOR>\n"
    "  <style name=\"Clock\">\n    <item name=\"android:textSize\">12sp</item>\n  </style>\n"
    "  <item name=\"b\" type=\"dimen\" format=\"float\">0.5</item>\n"
    "  <string name=\"c\">Hi <xliff:g id=\"n\">%1$s</xliff:g></string>\n"
    "  <!-- end -->\n"
    "</MIUI_Theme_Values>\n"
    "<!-- after -->\n";

TEST(StyleValues, SavingKeepsWhatIsNoEntryInItsPlace) {
  StyleValuesDocument document = parseStyleValuesDocument(kThemeFile);
  // ASSERT, because the steps further down erase and index entries and rely on there being three.
  // The item inside the style must not appear among them.
  ASSERT_EQ(document.entries, Rows({{"a", "color", "#fff", "miui", " translatable=\"false\""},
                                    {"b", "item", "0.5", "", " type=\"dimen\" format=\"float\""},
                                    {"c", "string", "Hi <xliff:g id=\"n\">%1$s</xliff:g>", ""}}));
  // Around the kept parts the layout becomes the program's own: UTF-8 in capitals in the
  // declaration, CRLF line ends and an indent of four spaces. The attributes of the root stay as
  // they were.
  const std::string header =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- theme values -->\r\n"
      "<MIUI_Theme_Values template=\"LightTemplate\" xmlns:xliff=\"urn:oasis:names:tc:xliff:document:1.2\">\r\n"
      "    <!-- status bar -->\r\n";
  // A kept element is copied whole, so its inner line ends remain LF and its inner indents stay;
  // only the indent before it and the line end after it are new.
  const std::string style = "    <style name=\"Clock\">\n    <item name=\"android:textSize\">12sp</item>\n  </style>\r\n";
  const std::string footer = "    <!-- end -->\r\n</MIUI_Theme_Values>\r\n<!-- after -->";
  EXPECT_EQ(formatStyleValuesDocument(document),
            header + "    <color name=\"a\" package=\"miui\" translatable=\"false\">#fff</color>\r\n" + style +
                "    <item name=\"b\" type=\"dimen\" format=\"float\">0.5</item>\r\n"
                "    <string name=\"c\">Hi <xliff:g id=\"n\">%1$s</xliff:g></string>\r\n" + footer);
  // A second pass through parsing and formatting has to give the same text, otherwise each save
  // would shift the file a little further.
  EXPECT_EQ(formatStyleValuesDocument(parseStyleValuesDocument(formatStyleValuesDocument(document))),
            formatStyleValuesDocument(document));

  // Deleting the first entry keeps the comment above it; an added entry goes last.
  document.entries.erase(document.entries.begin());
  document.entries.push_back({"d", "dimen", "2dp", ""});
  // After the erase and the append, the list is b, c, d, so index 1 is c. Its new value replaces
  // the old one with its markup, while b, which was not touched, has to come out as before.
  document.entries[1].value = "changed";
  // The style stays in front of b although the entry before it is gone. The added d goes behind
  // the last comment but still inside the root.
  EXPECT_EQ(formatStyleValuesDocument(document),
            header + style + "    <item name=\"b\" type=\"dimen\" format=\"float\">0.5</item>\r\n"
                "    <string name=\"c\">changed</string>\r\n"
                "    <!-- end -->\r\n"
                "    <dimen name=\"d\">2dp</dimen>\r\n</MIUI_Theme_Values>\r\n<!-- after -->");
}

// Found by fuzzing: a kept element whose inner tag ends outside it would close
// the root once saved; it is not kept whole, and a second save is the first.
TEST(StyleValues, AKeptElementNeverClosesWhatSurroundsIt) {
  const Text file = "<r><style name=\"s\"><r></style><color name=\"a\">#fff</color></r><!-- after -->";
  const Text saved = formatStyleValuesDocument(parseStyleValuesDocument(file));
  // Dropping the style must not take its surroundings along: the comment behind the root stays in
  // the file, and the colour entry next to the style is still read from the saved text.
  EXPECT_EQ(saved.find("<style"), Text::npos) << saved;
  EXPECT_NE(saved.find("<!-- after -->"), Text::npos) << saved;
  EXPECT_EQ(parseStyleValuesDocument(saved).entries, Rows({{"a", "color", "#fff", ""}}));
  EXPECT_EQ(formatStyleValuesDocument(parseStyleValuesDocument(saved)), saved);
}

TEST(StyleValues, AFileOfOnlyEntriesIsWrittenInTheProgramsOwnForm) {
  const std::string file = "\n<MIUI_Theme_Values>\n\t<Dimen name=\"b\" package=\"android\">2dp</Dimen>\n"
                           "  <color name=\"a\"/>\n</MIUI_Theme_Values>\n";
  // With nothing but entries to keep, the result equals a file written from rows: the missing
  // declaration is supplied, Dimen becomes dimen, the tab gives way to four spaces and the
  // self-closing color is written as a start and an end tag.
  EXPECT_EQ(formatStyleValuesDocument(parseStyleValuesDocument(file)),
            kHeader + "    <dimen name=\"b\" package=\"android\">2dp</dimen>\r\n    <color name=\"a\"></color>\r\n" + kFooter);
  // An element left open cannot be kept well-formed: what it held is read on.
  EXPECT_EQ(formatStyleValuesDocument(parseStyleValuesDocument(
                "<MIUI_Theme_Values><style name=\"s\"><color name=\"a\">1</color></MIUI_Theme_Values>")),
            kHeader + "    <color name=\"a\">1</color>\r\n" + kFooter);
  // Bare entries without a root get the program's root.
  EXPECT_EQ(formatStyleValuesDocument(parseStyleValuesDocument("<bool name=\"x\">1</bool>")),
            kHeader + "    <bool name=\"x\">1</bool>\r\n" + kFooter);
}

TEST(StyleValues, HowTheFileIsDecodedAndWhatWasNotReadWhole) {
  test::ScratchFolder scratch;
  const std::string utf8Body = textToUtf8("<string name=\"title\">颜色</string>"_text);
  // Widens ASCII by pairing each character with a zero byte and puts the byte order mark in front.
  // For < this gives 3C 00 in little-endian order and 00 3C in big-endian. Characters beyond ASCII
  // would come out wrong.
  const auto utf16 = [](const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  struct Case {
    // Also picks out the one case that is compared differently in the loop below, so a change of
    // that label has to be made in both places.
    const char* label;
    std::string bytes;
    Rows rows;
    ReadFault fault;
  };
  // Texts with zero bytes need an explicit length, because a plain literal would be cut at the
  // first zero: 47 is two entries of 23 bytes with the zero between them. The UTF-32 mark begins
  // with the same two bytes as the little-endian UTF-16 mark, so it must not be mistaken for that
  // one. A fault does not always empty the result: the entry ahead of a zero byte is still
  // returned.
  const Case cases[] = {
      {"UTF-8 with the mark", "\xEF\xBB\xBF" + utf8Body, {{"title", "string", "颜色"_text, ""}}, ReadFault::None},
      {"UTF-8 without the mark", utf8Body, {{"title", "string", "颜色"_text, ""}}, ReadFault::None},
      // Not valid UTF-8: taken as system-code-page text, here code page 936.
      {"code page 936 without the mark", "<string name=\"title\">\xD1\xD5\xC9\xAB</string>",
       {{"title", "string", "颜色"_text, ""}}, ReadFault::None},
      {"UTF-16 with its mark", utf16("<string name=\"a\">x</string>", false), {{"a", "string", "x", ""}}, ReadFault::None},
      {"UTF-16 big-endian with its mark", utf16("<bool name=\"a\">1</bool>", true), {{"a", "bool", "1", ""}},
       ReadFault::None},
      {"UTF-32 with its mark", std::string("\xFF\xFE\0\0<\0\0\0/\0\0\0>\0\0\0", 16), {}, ReadFault::None},
      {"UTF-16 without the mark", utf16("<string name=\"a\">x</string>", false).substr(2), {}, ReadFault::WideText},
      {"a zero byte after the first entry",
       std::string("<bool name=\"a\">1</bool>\0<bool name=\"b\">2</bool>", 47), {{"a", "bool", "1", ""}},
       ReadFault::ZeroByte},
      {"bytes that are not UTF-8 behind the mark", "\xEF\xBB\xBF<bool name=\"a\">\xFF</bool>",
       {{"a", "bool", "\xEF\xBF\xBD", ""}}, ReadFault::BadBytes},
      {"a lead byte without its pair", "<bool name=\"a\">1</bool>\x81", {{"a", "bool", "1", ""}}, ReadFault::BadBytes},
      {"only the mark", "\xEF\xBB\xBF", {}, ReadFault::None},
      {"empty", "", {}, ReadFault::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The same path is overwritten for each case, so a result depends on these bytes alone and not
    // on the file name.
    test::writeBytes(scratch.path() / "theme_values.xml", c.bytes);
    const StyleValuesDocument document = readStyleValuesDocument(FsPath(scratch / "theme_values.xml"));
    if (std::string(c.label) == "bytes that are not UTF-8 behind the mark") {
      // The bad byte is read as the replacement character U+FFFD. The table spells it in raw UTF-8
      // bytes, without the _text conversion used for the other non-ASCII values, so it is compared
      // after textToUtf8.
      EXPECT_EQ(textToUtf8(document.entries.at(0).value), "\xEF\xBF\xBD");
    } else {
      EXPECT_EQ(document.entries, c.rows);
    }
    EXPECT_EQ(document.fault, c.fault);
  }
  const std::filesystem::path file = scratch.path() / "theme_values.xml";
  test::writeBytes(file, "<bool name=\"a\">1</bool>");
  // Stretches the file to one byte over the limit without writing that much data. The added bytes
  // are zeros, yet the fault has to be the size and not a zero byte, and the valid entry at the
  // start must not be returned.
  std::filesystem::resize_file(file, kXmlReadLimit + 1);
  const StyleValuesDocument tooLarge = readStyleValuesDocument(test::fsPath(file));
  EXPECT_EQ(tooLarge.fault, ReadFault::TooLarge);
  EXPECT_TRUE(tooLarge.entries.empty());
  EXPECT_EQ(readFaultStatus("f", ReadFault::TooLarge), "未能完整读取f：文件超过 64 MB 的读取上限"_text);
}

TEST(StyleValues, MissingFilesAndFoldersAreReportedNotInvented) {
  test::ScratchFolder scratch;
  const FsPath missing(scratch / "theme_values.xml");
  EXPECT_FALSE(styleValuesFileExists(missing));
  // A file that is not there counts as one without entries and is no fault, which keeps it apart
  // from a file that exists and cannot be read.
  EXPECT_TRUE(readStyleValuesFile(FsPath(missing)).empty());
  EXPECT_EQ(readStyleValuesDocument(FsPath(missing)).fault, ReadFault::None);
  // Saving does not create missing parent folders: it returns false and leaves nothing behind.
  EXPECT_FALSE(writeStyleValuesFile(FsPath(scratch / "no-such-component/theme_values.xml"), {{"a", "color", "1", ""}}));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "no-such-component"));
  // In a folder that exists, the file is created even for an empty list and then holds the mark,
  // the declaration and an empty root.
  ASSERT_TRUE(writeStyleValuesFile(FsPath(missing), {}));
  EXPECT_EQ(test::readBytes(missing.bytes()), "\xEF\xBB\xBF" + kHeader + kFooter);
  // A folder where the file should be is present but cannot be read.
  std::filesystem::create_directories(scratch.path() / "folder" / "theme_values.xml");
  EXPECT_EQ(readStyleValuesDocument(FsPath(scratch / "folder/theme_values.xml")).fault, ReadFault::Unreadable);
}

TEST(StyleValues, AFileWithoutReadPermissionIsPresentButUnreadable) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  test::ScratchFolder scratch;
  const FsPath file(scratch / "theme_values.xml");
  // The content is valid, so the empty result below can only come from the missing permission.
  test::writeBytes(file.bytes(), "<MIUI_Theme_Values><color name=\"a\">1</color></MIUI_Theme_Values>");
  // The checks that follow are EXPECT and do not leave the test early, so the permissions are
  // given back at the end even when one of them fails.
  std::filesystem::permissions(file.bytes(), std::filesystem::perms::none);
  const StyleValuesDocument document = readStyleValuesDocument(FsPath(file));
  EXPECT_TRUE(document.entries.empty());
  EXPECT_EQ(document.fault, ReadFault::Unreadable);
  std::filesystem::permissions(file.bytes(), std::filesystem::perms::owner_all);
}


// A loaded entry keeps its bytes only while its text is what they read as: an
// edit after loading, even of plain bytes into text that needs escaping, is
// written from the text, and its neighbours keep their bytes.
TEST(StyleValues, AnEntryEditedAfterLoadingIsWrittenFromItsText) {
  // The second entry has a quote in its name and a reference for the letter A as its value. The
  // third is never edited; its &#65; also reads as A, so finding the reference again in the saved
  // text shows that the entry was not rebuilt from its decoded value.
  const Text file =
      "<r>\n<string name=\"plain\" package=\"p\">plain</string>\n<string name='say\"hi'>&#x41;</string>\n"
      "<string name=\"kept\">&#65;</string>\n</r>";
  // Names one change: the index of the entry, the field as a pointer to member, and the new text.
  // This lets one loop edit names, values and scopes alike.
  struct Edit {
    int entry;
    Text StyleEntry::*field;
    Text to;
  };
  // Each edit could go wrong in its own way. The first value holds & and <, which need escaping,
  // and ]]>, which may not stand bare in XML text. Setting the second value to the text &#x41;
  // repeats the bytes in the file, but the entry reads as A, so this is a real change and must
  // come back as those six characters. The last edit adds a single space, which has to count as a
  // change too.
  for (const Edit& edit : {Edit{0, &StyleEntry::value, "a&b<c ]]> d"}, Edit{0, &StyleEntry::name, "q\"<&"},
                           Edit{0, &StyleEntry::scope, "x&y"}, Edit{1, &StyleEntry::value, "&#x41;"},
                           Edit{1, &StyleEntry::name, "say'hi"}, Edit{0, &StyleEntry::value, "plain "}}) {
    StyleValuesDocument document = parseStyleValuesDocument(file);
    ASSERT_EQ(document.entries.size(), 3u);
    document.entries[static_cast<std::size_t>(edit.entry)].*edit.field = edit.to;
    const Text saved = formatStyleValuesDocument(document);
    // A separate parser judges the result, because parseStyleValuesDocument also accepts broken
    // markup and reading the text back would not show that it is well-formed.
    const test::ParsedXml parsed = test::parseXml(saved);
    ASSERT_TRUE(parsed.wellFormed) << parsed.error << "\n" << saved;
    EXPECT_EQ(parseStyleValuesDocument(saved).entries, document.entries) << saved;
    EXPECT_NE(saved.find("<string name=\"kept\">&#65;</string>"), Text::npos) << saved;
  }
}

}  // namespace
}  // namespace quillora
