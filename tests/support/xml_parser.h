#pragma once
// What a real XML parser (expat, the parser under Python's minidom) reads from
// saved bytes: whether they are well-formed, where they are not, and each
// element with its attributes and the text a reader shows for it.
#include <expat.h>

#include <map>
#include <string>
#include <vector>

namespace quillora::test {

struct ParsedElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // every character inside it, nested elements' too, CDATA as its contents
  int depth = 0;     // 0 for the root
};

struct ParsedXml {
  bool wellFormed = false;
  std::string error;  // with its line, when not well-formed
  std::vector<ParsedElement> elements;  // in document order
  // The first element of that name, or nothing.
  const ParsedElement* find(const std::string& name, int depth = -1) const {
    for (const ParsedElement& e : elements)
      if (e.name == name && (depth < 0 || e.depth == depth)) return &e;
    return nullptr;
  }
};

inline ParsedXml parseXml(const std::string& bytes) {
  struct State {
    ParsedXml result;
    std::vector<std::size_t> open;
  } state;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& s = *static_cast<State*>(data);
        ParsedElement element;
        element.name = name;
        element.depth = static_cast<int>(s.open.size());
        for (int i = 0; attributes[i]; i += 2) element.attributes[attributes[i]] = attributes[i + 1];
        s.open.push_back(s.result.elements.size());
        s.result.elements.push_back(std::move(element));
      },
      [](void* data, const XML_Char*) { static_cast<State*>(data)->open.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    auto& s = *static_cast<State*>(data);
    for (std::size_t index : s.open) s.result.elements[index].text.append(text, static_cast<std::size_t>(length));
  });
  state.result.wellFormed = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
  if (!state.result.wellFormed)
    state.result.error = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                         XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return state.result;
}

}  // namespace quillora::test
