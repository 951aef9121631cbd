// The one walk both XML files are read by, pinned by fragments: what stands
// where, what a reader takes, and what a repair is needed for.
#include "project/xml_document.h"

#include <gtest/gtest.h>

#include "project/encoding.h"

namespace quillora::xml {
namespace {

// Brackets keep the borders between pieces visible: "[1][2]" is not "[12]", and one empty piece
// gives "[]" where no pieces give "".
std::string joined(const std::vector<Text>& pieces) {
  std::string out;
  for (const Text& piece : pieces) out += "[" + piece + "]";
  return out;
}

// Everything one walk yields. The reader's callbacks fill taken and kept while the walk runs, and
// repairs gathers what both contentEnd and walkDocument mend, so its count is the total for the
// text.
struct Walked {
  DocumentFrame frame;
  std::vector<Text> taken, kept;
  Repairs repairs;
};

// A reader that takes the elements named "take", each to its own end tag or,
// without one, to the next end tag.
Walked walk(const Text& text) {
  Walked out;
  // Token positions are offsets into text, so the slices below must be cut from this same text.
  const std::vector<Token> tokens = tokenize(text);
  ChildReader reader;
  reader.keep = [&](Text piece) { out.kept.push_back(std::move(piece)); };
  // The result tells the walk how far the reader got: -1 declines the element, otherwise it is the
  // index of the last token used, which is the tag itself when no content was found.
  reader.take = [&](int t) {
    const Token& tag = tokens[static_cast<std::size_t>(t)];
    if (tag.name != "take") return -1;
    const int close = tag.selfClosing ? -1 : contentEnd(tokens, t, out.repairs);
    // The content runs from just past the start tag to the beginning of the end tag: in
    // <take>1</take> that is offset 6 up to 7, which gives "1".
    out.taken.push_back(close == -1 ? Text() : text.substr(tag.end, tokens[static_cast<std::size_t>(close)].begin - tag.end));
    return close == -1 ? t : close;
  };
  out.frame = walkDocument(text, tokens, reader, out.repairs);
  return out;
}

TEST(XmlDocument, FragmentsWalkAsPinned) {
  // Text pieces are expected trimmed, and blanks between elements give no piece. An element after
  // the root counts as kept, while a comment there goes to the epilog. A root tag that can't be
  // read leaves root empty, yet its children are still read. One flaw may cost several repairs:
  // <k><j></k> takes three, and <k> is not kept.
  struct Case {
    const char* label;
    Text text;
    std::string root, prolog, taken, kept, epilog;
    int repairs;
    // The kind of the first repair recorded, whatever kinds follow; None goes with a count of 0.
    Flaw first;
  } cases[] = {
      {"a whole file", "<?xml version=\"1.0\"?>\n<!--c-->\n<r a=\"1\">\n <take>x</take>\n <k>y</k><!--in--> t \n</r>\n<!--after-->",
       "r a=\"1\"", "[<!--c-->]", "[x]", "[<k>y</k>][<!--in-->][t]", "[<!--after-->]", 0, Flaw::None},
      {"children without a root", "<take>1</take><take>2</take>", "", "", "[1][2]", "", "", 0, Flaw::None},
      {"a quoted value holding > and />", "<r><k a=\"x>y\" b='/>'>v</k></r>", "r", "", "", "[<k a=\"x>y\" b='/>'>v</k>]",
       "", 0, Flaw::None},
      {"instructions kept, the declaration written anew", "<?xml version=\"1.0\"?><?pi a?><r><?pj b?></r>", "r",
       "[<?pi a?>]", "", "[<?pj b?>]", "", 0, Flaw::None},
      {"a stray end tag", "<r></x><k/></r>", "r", "", "", "[<k/>]", "", 1, Flaw::StrayEndTag},
      {"a root left open", "<r><k/>", "r", "", "", "[<k/>]", "", 1, Flaw::UnclosedRoot},
      {"an element after the root", "<r/><k/>", "r", "", "", "[<k/>]", "", 1, Flaw::ElementAfterRoot},
      {"text outside the root", "x<r/>", "r", "", "", "", "", 1, Flaw::TextOutsideRoot},
      {"an element whose inner tags do not close", "<r><k><j></k></r>", "r", "", "", "", "", 3, Flaw::UnclosedElement},
      {"a broken root tag", "<r a=1><take>x</take></r>", "", "", "[x]", "", "", 1, Flaw::BrokenRootTag},
      {"a taken element without its own end tag", "<r><take>x</r>", "r", "", "[x]", "", "", 1, Flaw::UnclosedElement},
      {"a declaration inside the root", "<r><!DOCTYPE x></r>", "r", "", "", "", "", 1, Flaw::MisplacedMarkup},
      {"CDATA outside the root", "<![CDATA[x]]><r/>", "r", "", "", "", "", 1, Flaw::MisplacedMarkup},
      {"a bare ampersand in a kept element", "<r><k>a & b</k></r>", "r", "", "", "[<k>a &amp; b</k>]", "", 1,
       Flaw::BareAmpersand},
      {"a control byte in a comment", "<!--a\x1A--><r/>", "r", "[<!--a-->]", "", "", "", 1, Flaw::ForbiddenCharacter},
      {"an unfinished tail", "<r><k/>x <j", "r", "", "", "[<k/>][x]", "", 2, Flaw::UnclosedRoot},
      {"a tag cut short by the next", "<r><k a=\"1\" <take>v</take></r>", "r", "", "[v]", "", "", 1,
       Flaw::UnfinishedMarkup},
      // Found by fuzzing: each of these was saved as it stood, and not well-formed.
      {"an instruction without a proper target", "<?xm=\"i\" a?><r/>", "r", "", "", "", "", 1, Flaw::BrokenInstruction},
      {"a declaration that is no document type", "<!1- <t>x<r/>", "r", "", "", "", "", 2, Flaw::MisplacedMarkup},
      {"a document type kept", "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", "r", "[<!DOCTYPE r SYSTEM \"r.dtd\">]", "", "", "",
       0, Flaw::None},
      {"a root named with a character no reader takes", "<t\x84\x31\xA4\x37" "e><k/></t\x84\x31\xA4\x37" "e>", "", "", "",
       "[<k/>]", "", 1, Flaw::BrokenRootTag},
      {"a text left blank by mending", "<r>\x01<k/></r>", "r", "", "", "[<k/>]", "", 1, Flaw::ForbiddenCharacter},
      {"a kept element with a broken start tag", "<r><s a=1><k/></s></r>", "r", "", "", "[<k/>]", "", 2,
       Flaw::BrokenAttributes},
      {"a kept element closed by an end tag that is none", "<r><s a=\"1\">x</s b></r>", "r", "", "", "[x]", "", 2,
       Flaw::UnclosedElement},
      {"a kept element that mending would make two", "<r><s>in<s g></n</s></s></r>", "r", "", "", "[in]", "", 5,
       Flaw::UnclosedElement},
      {"a repeated root attribute", "<r a=\"1\" a=\"2\"/>", "r a=\"1\"", "", "", "", "", 1, Flaw::RepeatedAttribute},
  };
  for (const Case& c : cases) {
    // The checks below don't say which row they belong to, so the trace adds its label to a
    // failure.
    SCOPED_TRACE(c.label);
    const Walked w = walk(c.text);
    // Name and attributes are joined with nothing between them, so the space in "r a=\"1\"" has to
    // come from the frame.
    EXPECT_EQ(w.frame.rootName + w.frame.rootAttributes, c.root);
    EXPECT_EQ(joined(w.frame.prolog), c.prolog);
    EXPECT_EQ(joined(w.taken), c.taken);
    EXPECT_EQ(joined(w.kept), c.kept);
    EXPECT_EQ(joined(w.frame.epilog), c.epilog);
    EXPECT_EQ(w.repairs.count, c.repairs);
    EXPECT_EQ(w.repairs.first, c.first);
  }
}

TEST(XmlDocument, TheFirstRepairIsNamedByItsLine) {
  const Text text = "<r>\n<k/>\n<k>a\x1A</k>\n<k>&</k>\n</r>";
  const Walked w = walk(text);
  // The walk's repairs become a line number with the help of the text, so it has to be the very
  // text that was walked.
  const FileRepairs repairs = fileRepairs(text, w.repairs);
  // The count covers both repairs, while line and first describe the earlier one alone.
  EXPECT_EQ(repairs.count, 2);
  EXPECT_EQ(repairs.line, 3);
  EXPECT_EQ(repairs.first, Flaw::ForbiddenCharacter);
  // The whole sentence is pinned, with the line (3) and the count (2) in their places; _text turns
  // the expected literal into the code page that the status is written in.
  EXPECT_EQ(repairsStatus("a.xml", repairs), "a.xml不是完好的 XML：第 3 行有XML 不允许的控制字符；保存时将修复 2 处"_text);
}

}  // namespace
}  // namespace quillora::xml
