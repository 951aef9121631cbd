#pragma once
// Every kind of style value the program knows, in one table that the reader,
// the entry dialog, the value check, the entry list and the value tools all
// read: a new kind is one more row.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "project/text.h"

namespace quillora {

// What shows beside a value of the kind.
enum class ValuePicture { None, Swatch, Thumbnail };

struct StyleValueKind {
  std::string_view name;  // the element's name, lower case
  int dialogPlace;        // its place in the entry dialog's list, from 0
  ValuePicture picture;
  // The resource types an "@type/name" value may refer to; none: the value is not checked.
  std::array<std::string_view, 3> referenceTypes;
  std::string_view wrongReference;  // why a reference of another type does not suit
  bool takesNull;              // whether "@null" is a value of the kind
  // Why a literal value does not suit, or nothing; null for a kind without a form.
  std::optional<Text> (*checkLiteral)(const Text& value);
};

// In the order the reader tests them.
std::span<const StyleValueKind> styleValueKinds();
// The kind of that lower-case name, or null for one the program does not read.
const StyleValueKind* findStyleValueKind(std::string_view lowerName);
// The kinds' names in the order the entry dialog lists them.
std::array<std::string_view, 7> dialogKindNames();

}  // namespace quillora
