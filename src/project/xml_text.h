#pragma once
// The text of XML elements and attributes as the author sees and types it, and
// back. Reading is lenient: what a well-formed file would not hold (a bare "&",
// a stray "<", a character XML forbids) is read as a forgiving reader reads it,
// noted, and mended in the bytes kept for writing back.
//
// The rule for markup inside a text: a start tag with a proper name and
// attributes that is closed by its own end tag within the text (or closes
// itself), a comment and a processing instruction stay markup, shown and
// written as they stand. Every other "<", and every "&", is the character
// itself; a CDATA section shows as its contents.
#include <cstddef>
#include <string_view>
#include <vector>

#include "project/text.h"
#include "project/xml_scan.h"

namespace quillora::xml {

// What was not well-formed, the first of it named by the status line.
enum class Flaw {
  None,
  BareAmpersand,       // "&" that starts no reference
  UnknownEntity,       // "&name;" of an entity no declaration gives
  StrayLessThan,       // "<" that opens no well-formed markup
  ForbiddenCharacter,  // a control character XML does not allow
  CdataEndInText,      // "]]>" in text
  BrokenComment,       // "--" inside a comment, or "-" before its end
  BrokenAttributes,    // attributes that are not name="value" pairs
  RepeatedAttribute,
  UnclosedElement,     // a start tag without its own end tag
  StrayEndTag,
  TextOutsideRoot,
  MisplacedMarkup,     // a declaration or CDATA where none may stand
  BrokenInstruction,   // a processing instruction without a proper target
  BrokenRootTag,
  UnclosedRoot,
  ElementAfterRoot,
  UnfinishedMarkup,    // the text ends inside a tag, comment or section
};

// The repairs one read needs: how many, and where the first is.
struct Repairs {
  int count = 0;
  std::size_t firstAt = 0;  // a byte offset into the text read
  Flaw first = Flaw::None;
  void note(std::size_t at, Flaw flaw);
  // Another text's repairs, whose offsets count from `base` in this one.
  void add(const Repairs& other, std::size_t base);
};

// The repairs of a file as the status line names them.
struct FileRepairs {
  int count = 0;
  int line = 0;  // of the first, from 1
  Flaw first = Flaw::None;
};
FileRepairs fileRepairs(const Text& fileText, const Repairs& repairs);

// Words for a flaw, and the status lines after loading and saving such a file.
Text flawText(Flaw flaw);
Text repairsStatus(const Text& shownPath, const FileRepairs& repairs);
Text repairedStatus(const Text& shownPath, int count);

struct ReadText {
  Text text;    // as shown: references decoded, sections unwrapped, markup as it stands
  Text mended;  // the bytes with every flaw mended; the bytes read when there was none
  bool wholeCdata = false;  // the content was CDATA sections back to back
  Repairs repairs;
  bool plain = false;  // nothing in the bytes to decode or mend: text and mended are them
};

// An element's content as the file holds it.
ReadText readContent(std::string_view raw);
// Typed text as an element's content: inside CDATA sections when `cdata`
// (a "]]>" split across two), else with "&", stray "<" and the ">" of "]]>"
// escaped. Characters XML cannot hold are left out.
Text writeContent(const Text& text, bool cdata);

// Whether kept bytes read as the text, without building what they read as;
// `wholeCdata` tells whether they were CDATA sections back to back.
bool contentReadsAs(std::string_view bytes, const Text& text, bool& wholeCdata);
bool attributeReadsAs(std::string_view bytes, const Text& text);

// An attribute's value as written between its quotes.
ReadText readAttributeValue(std::string_view raw);
// Typed text for a value between double quotes: "&", "<", ">" and '"' escaped,
// tabs and line breaks as character references so that they read back as typed.
Text writeAttributeValue(const Text& text);

// A tag's text after its name ("" or " a=\"1\" b='2'"), mended: values read
// leniently, a repeated attribute or one without a proper name left out.
// False when they are not attributes at all. With `kept`, the attributes as
// parsed when nothing needed mending (they view `afterName`), else none.
bool mendAttributes(std::string_view afterName, Text& mended, Repairs& repairs,
                    std::vector<Attribute>* kept = nullptr);
// Whether parsed attributes need no mending and read as they are written:
// proper names, none repeated, and values with nothing to decode.
bool plainAttributes(const std::vector<Attribute>& attributes);
// What an attribute's value reads as.
Text attributeText(std::string_view raw);

// A piece kept as it stands (an element with what it holds, a comment, an
// instruction, text), mended.
// Repairs are noted at offsets counted from `base`.
Text mendPiece(std::string_view piece, std::size_t base, Repairs& repairs);
// Whether the piece is one element, as markup, from its start tag to its end tag.
bool isWholeElement(std::string_view piece);
// Only the characters XML forbids left out: for declarations.
Text withoutForbidden(std::string_view text, std::size_t base, Repairs& repairs);

// Whether the name can stand as an element's or attribute's name.
bool isXmlName(std::string_view name);

}  // namespace quillora::xml
