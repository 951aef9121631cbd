#pragma once
// description.xml: read by searching for the five tags, written from a template.
#include "project/text.h"

namespace quillora {

struct ThemeDescription {
  Text title, author, version, uiVersion, resolution;
};

ThemeDescription parseDescription(const Text& fileText);
Text formatDescription(const ThemeDescription& description);

}  // namespace quillora
