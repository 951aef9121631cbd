#pragma once
// description.xml: the five fields read from the root's elements of their
// names, everything else of the file kept and written back after them.
#include <array>
#include <vector>

#include "project/description_locales.h"
#include "project/text.h"
#include "project/xml_file_text.h"
#include "project/xml_text.h"

namespace quillora {

struct ThemeDescription {
  // As shown and typed: references decoded, CDATA unwrapped, inner markup as markup.
  Text title, author, version, uiVersion, resolution;
  Text rootName;        // empty: the file had none, and MIUI-Theme is written
  Text rootAttributes;  // the root tag's text after its name, as written
  // Every other element of the root (comments and text too), verbatim, in order.
  std::vector<Text> others;
  std::vector<Text> prolog, epilog;  // comments and the like outside the root
  // One bit per field, in the order above: its value was wholly wrapped in CDATA.
  unsigned cdataFields = 0;
  ReadFault fault = ReadFault::None;  // how the file was read: a save over it asks first
  // Per field, in the order above, as the file wrote it: the tag's attributes,
  // and the content's bytes. A field that still reads as those bytes do is
  // written back with them.
  std::array<Text, 5> fieldAttributes, fieldBytes;
  xml::FileRepairs repairs;  // what a save mends of a file that was not well-formed

  // Beside the five fields, as shown and typed: the designer, the description
  // (several lines) and the per-locale lists, one row per locale. Read from
  // the first kept element of each name; what the file did not hold is written
  // only once it holds text, after the five fields, in the file's own form.
  Text designer, description;
  std::vector<LocaleTexts> locales;
  // The index in `others` of the element each was read from, or -1: the
  // designer, the description, then the lists in the order of kLocaleColumns.
  std::array<int, 6> extrasAt = {-1, -1, -1, -1, -1, -1};
};

ThemeDescription parseDescription(const Text& fileText);
Text formatDescription(const ThemeDescription& description);

// Always UTF-8 (UTF-16 and UTF-32 behind their marks); the fault notes what
// was not read whole. A missing file gives empty fields.
ThemeDescription readDescriptionFile(const Text& path);

}  // namespace quillora
