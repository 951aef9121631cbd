#pragma once
// theme_values.xml as text: the entries a tag scan finds, and everything else
// of the file kept in its place, so that a load and a save change nothing the
// user did not change.
#include <vector>

#include "project/text.h"
#include "project/xml_file_text.h"
#include "project/xml_text.h"

namespace quillora {

struct StyleEntry {
  // Name, value and scope as shown and typed: references decoded, inner markup as markup.
  Text name, kind, value, scope;
  // Every other attribute of the tag as written, each after one space, in order.
  Text attributes = Text();
  // The entry's place among the entries read from the file; -1 for one added since.
  int loadedIndex = -1;
  // Name, value and scope as the file wrote them: each that still reads as its
  // bytes do is written back with them. Empty for an entry added since.
  Text writtenName = Text(), writtenValue = Text(), writtenScope = Text();
  // Which of those bytes read as they stand (the attributes holding no '"'),
  // as bits of WrittenAsIs: a save then only compares them with the text.
  // None set: not known, and a save reads them again.
  unsigned writtenAsIs = 0;
  enum WrittenAsIs : unsigned { NameAsIs = 1, ValueAsIs = 2, ScopeAsIs = 4 };
};

// A comment, an element of another name with all it holds, an instruction or
// text: written back, verbatim, before the loaded entry it stood before.
struct KeptPiece {
  int before;  // a loadedIndex; the number of loaded entries for what followed the last
  Text text;
};

struct StyleValuesDocument {
  std::vector<StyleEntry> entries;
  Text rootName;        // empty: the file had none, and MIUI_Theme_Values is written
  Text rootAttributes;  // the root tag's text after its name, as written
  std::vector<Text> prolog, epilog;  // comments and the like outside the root
  std::vector<KeptPiece> kept;
  int loadedEntries = 0;
  ReadFault fault = ReadFault::None;  // how the file was read: a save over it asks first
  xml::FileRepairs repairs;           // what a save mends of a file that was not well-formed
};

StyleValuesDocument parseStyleValuesDocument(const Text& fileText);
// The program's own form for the entries, with the kept pieces in their places.
Text formatStyleValuesDocument(const StyleValuesDocument& document);

std::vector<StyleEntry> parseStyleValues(const Text& fileText);
Text formatStyleValues(const std::vector<StyleEntry>& entries);

}  // namespace quillora
