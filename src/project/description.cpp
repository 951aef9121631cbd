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

// The elements beyond the five fields, in the order a file that lacks them
// gets them.
constexpr std::array<const char*, 6> kExtraNames = {"designer", "description", "titles",
                                                    "authors",  "designers",   "descriptions"};

void readExtras(ThemeDescription& d) {
  for (std::size_t i = 0; i < d.others.size(); ++i) {
    const std::string_view name = keptElementName(d.others[i]);
    std::size_t part = 0;
    while (part < kExtraNames.size() && name != kExtraNames[part]) ++part;
    if (part == kExtraNames.size() || d.extrasAt[part] != -1) continue;
    d.extrasAt[part] = static_cast<int>(i);
    bool cdata = false;
    if (part == 0) d.designer = readTextElement(d.others[i], cdata);
    else if (part == 1) d.description = readTextElement(d.others[i], cdata);
    else readLocaleList(d.others[i], kLocaleColumns[part - 2], d.locales);
  }
}

// The kept pieces with the texts beyond the five fields written in. One the
// file lacked goes after the nearest one before it in kExtraNames, else
// before the nearest one after it, else first.
std::vector<Text> writtenOthers(const ThemeDescription& d) {
  // New ones take the form the file gives its fields.
  const bool cdata = d.cdataFields != 0;
  std::vector<Text> out = d.others;
  std::array<int, 6> at = d.extrasAt;
  for (int& index : at)
    if (index >= static_cast<int>(out.size())) index = -1;
  for (std::size_t part = 0; part < at.size(); ++part) {
    const Text held = at[part] == -1 ? Text() : out[static_cast<std::size_t>(at[part])];
    Text written;
    if (part < 2) {
      const Text& text = part == 0 ? d.designer : d.description;
      if (!held.empty() || !text.empty()) written = writeTextElement(held, kExtraNames[part], text, cdata);
    } else {
      written = writeLocaleList(held, kLocaleColumns[part - 2], d.locales, cdata);
    }
    if (at[part] != -1) {
      out[static_cast<std::size_t>(at[part])] = std::move(written);  // left empty: dropped below
      continue;
    }
    if (written.empty()) continue;
    int place = 0;
    for (std::size_t before = 0; before < part; ++before)
      if (at[before] != -1) place = at[before] + 1;
    if (place == 0)
      for (std::size_t after = at.size(); after-- > part + 1;)
        if (at[after] != -1) place = at[after];
    for (int& index : at)
      if (index >= place) ++index;
    out.insert(out.begin() + place, std::move(written));
    at[part] = place;
  }
  std::erase_if(out, [](const Text& piece) { return piece.empty(); });
  return out;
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
  xml::takeFrame(d, xml::walkDocument(text, tokens, reader, repairs));
  d.repairs = xml::fileRepairs(text, repairs);
  readExtras(d);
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
  for (const Text& other : writtenOthers(d)) out += "    " + other + "\r\n";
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
