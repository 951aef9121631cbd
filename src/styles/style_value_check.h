#pragma once
// Whether a style value has the form its kind needs. A warning only: the
// entry dialog still accepts any value that is not empty.
#include <optional>
#include <vector>

#include "project/text.h"
#include "styles/style_values.h"

namespace quillora {

// The reason a value does not suit its kind, a short text for the warning line
// and the tooltip; nothing when it suits, or when the kind has no form to check
// (string, item, kinds of the user's own). The kind's letter case does not matter.
std::optional<Text> checkStyleValue(const Text& kind, const Text& value);

// The literal forms of the kinds that have one (the kinds' table names them).
std::optional<Text> checkColourLiteral(const Text& value);
std::optional<Text> checkDimenLiteral(const Text& value);
std::optional<Text> checkIntegerLiteral(const Text& value);
std::optional<Text> checkBoolLiteral(const Text& value);
std::optional<Text> checkDrawableLiteral(const Text& value);

// How many entries checkStyleValue finds fault with.
int countInvalidStyleValues(const std::vector<StyleEntry>& entries);

}  // namespace quillora
