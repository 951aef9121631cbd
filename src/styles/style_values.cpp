#include "styles/style_values.h"

#include <array>

namespace quillora {
namespace {

// In the order they are tested.
constexpr std::array<const char*, 7> kAcceptedKinds = {"color", "integer", "string", "bool",
                                                       "item",  "drawable", "dimen"};

bool isAcceptedKind(const Text& kind) {
  for (const char* accepted : kAcceptedKinds)
    if (kind == accepted) return true;
  return false;
}

const Text kAndroidPackage = "package=\"android\"";

// The name attribute's value, or, for a tag without one, the tag text from its
// fifth byte up to the next double quote.
Text entryName(const Text& tag, int spaceAt) {
  int attribute = textFind(tag, "name=\"", spaceAt + 1);
  int start = attribute == -1 ? 5 : attribute + 6;
  int end = textFind(tag, "\"", start);
  return end == -1 ? Text() : textMid(tag, start, end - start);
}

}  // namespace

std::vector<StyleEntry> parseStyleValues(const Text& fileText) {
  std::vector<StyleEntry> entries;
  int open = textFind(fileText, "<");
  while (open != -1) {
    int close = textFind(fileText, ">", open + 1);
    if (close == -1) break;
    int resume = open + 1;
    Text tag = textMid(fileText, open + 1, close - open - 1);
    int space = textFind(tag, " ");
    if (space > 1) {
      Text kind = textLower(textLeft(tag, space - 1));
      if (isAcceptedKind(kind)) {
        int valueEnd = textFind(fileText, "</", close + 1);
        StyleEntry entry;
        entry.name = entryName(tag, space);
        entry.kind = kind;
        if (valueEnd != -1) entry.value = textMid(fileText, close + 1, valueEnd - close - 1);
        if (textFind(tag, kAndroidPackage) != -1) entry.scope = "android";
        entries.push_back(std::move(entry));
        if (valueEnd == -1) break;
        resume = valueEnd + 1;
      }
    }
    open = textFind(fileText, "<", resume);
  }
  return entries;
}

Text formatStyleValues(const std::vector<StyleEntry>& entries) {
  Text text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n";
  for (const StyleEntry& entry : entries) {
    text += "    <";
    text += entry.kind;
    text += " name=\"";
    text += entry.name;
    text += '"';
    if (entry.scope == "android") text += " " + kAndroidPackage;
    text += '>';
    text += entry.value;
    text += "</";
    text += entry.kind;
    text += ">\r\n";
  }
  text += "</MIUI_Theme_Values>";
  return text;
}

}  // namespace quillora
