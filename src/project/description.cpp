#include "project/description.h"

namespace quillora {

namespace {

// The raw text between the first open tag and the first "</" after it. An
// open tag at position 1 does not count.
Text elementValue(const Text& text, const Text& name) {
  const Text open = "<" + name + ">";
  const int p = textFind(text, open, 1);
  const int s = p + textLength(open);
  const int q = textFind(text, "</", s);
  if (p >= 2 && q != -1) return textMid(text, s, q - s);
  return Text();
}

void appendLine(Text& out, const Text& name, const Text& value) {
  out += "    <" + name + ">" + value + "</" + name + ">\r\n";
}

}  // namespace

ThemeDescription parseDescription(const Text& fileText) {
  ThemeDescription d;
  d.title = elementValue(fileText, "title");
  d.author = elementValue(fileText, "author");
  d.version = elementValue(fileText, "version");
  d.uiVersion = elementValue(fileText, "uiVersion");
  d.resolution = elementValue(fileText, "resolution");
  return d;
}

Text formatDescription(const ThemeDescription& d) {
  Text out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n";
  appendLine(out, "title", d.title);
  appendLine(out, "author", d.author);
  appendLine(out, "version", d.version);
  appendLine(out, "uiVersion", d.uiVersion);
  if (!d.resolution.empty()) appendLine(out, "resolution", d.resolution);
  out += "</MIUI-Theme>";
  return out;
}

}  // namespace quillora
