#pragma once
// theme_values.xml: a tolerant tag scan on reading, the program's own form on writing.
#include <vector>

#include "project/text.h"

namespace quillora {

struct StyleEntry {
  Text name, kind, value, scope;
};

std::vector<StyleEntry> parseStyleValues(const Text& fileText);
Text formatStyleValues(const std::vector<StyleEntry>& entries);

}  // namespace quillora
