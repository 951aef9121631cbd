#include "project/description.h"

#include <array>

#include "project/paths.h"
#include "project/xml_document.h"
#include "project/xml_scan.h"

namespace quillora {

namespace {

using xml::Token;

constexpr std::array<const char*, 5> kFieldNames = {"title", "author", "version", "uiVersion", "resolution"};
const char* const kDefaultRoot = "MIUI-Theme";

std::array<Text*, 5> fields(ThemeDescription& d) { return {&d.title, &d.author, &d.version, &d.uiVersion, &d.resolution}; }
std::array<const Text*, 5> fields(const ThemeDescription& d) {
  return {&d.title, &d.author, &d.version, &d.uiVersion, &d.resolution};
}

int fieldIndex(std::string_view name) {
  for (std::size_t f = 0; f < kFieldNames.size(); ++f)
    if (name == kFieldNames[f]) return static_cast<int>(f);
  return -1;
}

bool keepsFieldElement(const std::vector<Text>& others, std::string_view name) {
  for (const Text& other : others) {
    const std::string_view piece = other;
    if (piece.size() > name.size() + 1 && piece[0] == '<' && piece.substr(1, name.size()) == name) {
      const char next = piece[name.size() + 1];
      if (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n') return true;
    }
  }
  return false;
}

}  // namespace

ThemeDescription parseDescription(const Text& text) {
  ThemeDescription d;
  const std::vector<Token> tokens = xml::tokenize(text);
  std::array<bool, 5> found{};
  xml::Repairs repairs;
  xml::ChildReader reader;
  reader.keep = [&](Text piece) { d.others.push_back(std::move(piece)); };
  // The first element of a field's name among the root's children is that
  // field, whatever attributes it carries; a later one is kept as it stands.
  reader.take = [&](int t) {
    const Token& token = tokens[static_cast<std::size_t>(t)];
    const int field = fieldIndex(token.name);
    if (field == -1 || found[static_cast<std::size_t>(field)]) return -1;
    xml::Repairs own;
    int close = t;
    if (!token.selfClosing) {
      // With no end tag after it at all it is a broken tail: it claims no
      // field, so a later element of that name is the field, and is dropped.
      close = xml::contentEnd(tokens, t, own);
      if (close == -1) {
        repairs.add(own, 0);
        return t;
      }
    }
    const std::size_t f = static_cast<std::size_t>(field);
    found[f] = true;
    xml::readChildTag(text, token, d.fieldAttributes[f], own);
    if (!token.selfClosing) {
      const std::size_t begin = token.end, end = tokens[static_cast<std::size_t>(close)].begin;
      xml::ReadText content = xml::readContent(std::string_view(text).substr(begin, end - begin));
      own.add(content.repairs, begin);
      *fields(d)[f] = std::move(content.text);
      d.fieldBytes[f] = std::move(content.mended);
      if (content.wholeCdata) d.cdataFields |= 1u << field;
    }
    repairs.add(own, 0);
    return close;
  };
  xml::DocumentFrame frame = xml::walkDocument(text, tokens, reader, repairs);
  d.rootName = std::move(frame.rootName);
  d.rootAttributes = std::move(frame.rootAttributes);
  d.prolog = std::move(frame.prolog);
  d.epilog = std::move(frame.epilog);
  d.repairs = xml::fileRepairs(text, repairs);
  return d;
}

Text formatDescription(const ThemeDescription& d) {
  const Text root = d.rootName.empty() ? Text(kDefaultRoot) : d.rootName;
  Text out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  for (const Text& piece : d.prolog) out += piece + "\r\n";
  out += "<" + root + d.rootAttributes + ">\r\n";
  const auto values = fields(d);
  for (std::size_t f = 0; f < kFieldNames.size(); ++f) {
    const Text& value = *values[f];
    // An empty resolution is left out, unless a later element of that name is
    // kept: it would then be read as the field.
    if (f == 4 && value.empty() && d.fieldAttributes[f].empty() && !keepsFieldElement(d.others, kFieldNames[f]))
      continue;
    const Text& bytes = d.fieldBytes[f];
    bool cdata = false;
    const bool unchanged = xml::contentReadsAs(bytes, value, cdata);
    const Text name = kFieldNames[f];
    out += "    <" + name + d.fieldAttributes[f] + ">" +
           (unchanged ? bytes : xml::writeContent(value, (d.cdataFields >> f) & 1u)) + "</" + name + ">\r\n";
  }
  for (const Text& other : d.others) out += "    " + other + "\r\n";
  out += "</" + root + ">";
  for (const Text& piece : d.epilog) out += "\r\n" + piece;
  return out;
}

ThemeDescription readDescriptionFile(const Text& path) {
  const XmlFileText read = readXmlFile(toFsPath(path), Fallback::Utf8);
  ThemeDescription d = parseDescription(read.text);
  d.fault = read.fault;
  return d;
}

}  // namespace quillora
