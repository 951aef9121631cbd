#include "styles/style_values.h"

#include "project/xml_document.h"
#include "project/xml_scan.h"
#include "styles/style_value_kinds.h"

namespace quillora {
namespace {

using xml::Token;

const char* const kDefaultRoot = "MIUI_Theme_Values";

// For a tag whose attributes are not well-formed: the name attribute's value,
// or the tag text from its fifth byte up to the next double quote.
Text looseName(const Text& tag, int spaceAt) {
  int attribute = textFind(tag, "name=\"", spaceAt + 1);
  int start = attribute == -1 ? 5 : attribute + 6;
  int end = textFind(tag, "\"", start);
  return end == -1 ? Text() : textMid(tag, start, end - start);
}

Text looseScope(const Text& tag) {
  int attribute = textFind(tag, "package=\"");
  if (attribute == -1) return Text();
  int end = textFind(tag, "\"", attribute + 9);
  return end == -1 ? Text() : textMid(tag, attribute + 9, end - attribute - 9);
}

// The lower-case kind before a tag's first space, when it is one the program
// reads: the first space is found stepping over two-byte characters, and only
// an ASCII kind can match a name of the table.
const StyleValueKind* entryKind(std::string_view tag, std::size_t& space) {
  space = 0;
  while (space < tag.size() && tag[space] != ' ') space += (static_cast<unsigned char>(tag[space]) & 0x80) ? 2 : 1;
  if (space == 0 || space >= tag.size()) return nullptr;
  char lower[8];
  if (space > sizeof lower) return nullptr;
  for (std::size_t k = 0; k < space; ++k) {
    const char c = tag[k];
    if (static_cast<unsigned char>(c) & 0x80) return nullptr;
    lower[k] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return findStyleValueKind(std::string_view(lower, space));
}

// The kind, name, scope and other attributes of a tag of an accepted kind
// with a space after it, or false for any other tag. `base`: where the tag's
// text begins in the file, for the repairs. `attributes` is room reused from
// one tag to the next.
bool readEntryTag(std::string_view tagView, std::size_t base, StyleEntry& entry, xml::Repairs& repairs,
                  std::vector<xml::Attribute>& attributes) {
  std::size_t space = 0;
  const StyleValueKind* kind = entryKind(tagView, space);
  if (!kind) return false;
  entry.kind = Text(kind->name);
  // The name ends at the first space; a tab or line break before it makes it no entry.
  const std::string_view afterKind = tagView.substr(space);
  auto take = [&] {
    for (const xml::Attribute& a : attributes) {
      if (a.name == "name") {
        entry.writtenName = Text(a.value);
      } else if (a.name == "package") {
        entry.writtenScope = Text(a.value);
      } else {
        entry.attributes += ' ';
        entry.attributes += a.whole;
      }
    }
  };
  // Nearly every tag: nothing to mend, and each value reads as it is written.
  if (xml::parseAttributes(afterKind, attributes) && xml::plainAttributes(attributes)) {
    take();
    entry.name = entry.writtenName;
    entry.scope = entry.writtenScope;
    return true;
  }
  Text mended;
  xml::Repairs own;
  const bool wellFormed = xml::mendAttributes(afterKind, mended, own, &attributes);
  repairs.add(own, base + space);
  if (!wellFormed) {
    const Text tag(tagView);
    repairs.note(base, xml::Flaw::BrokenAttributes);
    entry.writtenName = xml::readAttributeValue(looseName(tag, static_cast<int>(space) + 1)).mended;
    entry.writtenScope = xml::readAttributeValue(looseScope(tag)).mended;
  } else {
    if (own.count > 0) xml::parseAttributes(mended, attributes);
    take();
  }
  entry.name = xml::attributeText(entry.writtenName);
  entry.scope = xml::attributeText(entry.writtenScope);
  return true;
}

// An element name that a file can hold; a typed kind that is none has each
// character that cannot stand in a name written as "_".
Text elementName(const Text& kind) {
  Text name;
  for (std::size_t i = 0; i < kind.size();) {
    const std::size_t length = (static_cast<unsigned char>(kind[i]) & 0x80) && i + 1 < kind.size() ? 2 : 1;
    const Text c = kind.substr(i, length);
    name += xml::isXmlName("a" + c) ? c : Text("_");
    i += length;
  }
  return xml::isXmlName(name) ? name : "_" + name;
}

void appendElementName(Text& out, const Text& kind) {
  if (xml::isXmlName(kind)) out += kind;
  else out += elementName(kind);
}

// Between double quotes: a value the file wrote between single ones may hold one.
// `asIs`: the written bytes are known to read as they stand.
void appendAttributeBytes(Text& out, const Text& text, const Text& written, bool asIs) {
  const bool unchanged =
      asIs ? written == text : written.find('"') == Text::npos && xml::attributeReadsAs(written, text);
  if (unchanged) out += written;
  else out += xml::writeAttributeValue(text);
}

void appendContentBytes(Text& out, const Text& text, const Text& written, bool asIs) {
  if (asIs && written == text) {
    out += written;
    return;
  }
  bool cdata = false;
  if (xml::contentReadsAs(written, text, cdata)) out += written;
  else out += xml::writeContent(text, cdata);
}

// What a save may take of an entry's attributes as read, without reading them
// again: a name and scope are always what their written bytes read as.
unsigned attributesAsIs(const StyleEntry& entry) {
  const auto asIs = [](const Text& text, const Text& written) {
    return written.find('"') == Text::npos && text == written;
  };
  return (asIs(entry.name, entry.writtenName) ? StyleEntry::NameAsIs : 0u) |
         (asIs(entry.scope, entry.writtenScope) ? StyleEntry::ScopeAsIs : 0u);
}

// Room for the whole file, so that it is built without growing.
std::size_t roughSize(const StyleValuesDocument& document) {
  std::size_t size = 64 + document.rootName.size() + document.rootAttributes.size();
  for (const Text& piece : document.prolog) size += piece.size() + 2;
  for (const Text& piece : document.epilog) size += piece.size() + 2;
  for (const KeptPiece& piece : document.kept) size += piece.text.size() + 6;
  for (const StyleEntry& entry : document.entries)
    size += 2 * entry.kind.size() + entry.name.size() + entry.scope.size() + entry.value.size() +
            entry.attributes.size() + 32;
  return size;
}

}  // namespace

StyleValuesDocument parseStyleValuesDocument(const Text& text) {
  StyleValuesDocument document;
  const std::vector<Token> tokens = xml::tokenize(text);
  std::size_t startTags = 0;
  for (const Token& token : tokens) startTags += token.kind == xml::TokenKind::StartTag;
  document.entries.reserve(startTags);
  std::vector<xml::Attribute> attributes;
  xml::Repairs repairs;
  xml::ChildReader reader;
  reader.keep = [&](Text piece) {
    document.kept.push_back({static_cast<int>(document.entries.size()), std::move(piece)});
  };
  reader.take = [&](int t) {
    const Token& token = tokens[static_cast<std::size_t>(t)];
    // Read in its place: an entry is too large to move about for nothing.
    StyleEntry& entry = document.entries.emplace_back();
    if (!readEntryTag(xml::tagText(text, token), token.begin + 1, entry, repairs, attributes)) {
      document.entries.pop_back();
      return -1;
    }
    int last = t;
    if (!token.selfClosing) {
      // Without an end tag after it at all, the entry is its tag alone.
      const int close = xml::contentEnd(tokens, t, repairs);
      if (close != -1) {
        const std::size_t begin = token.end, end = tokens[static_cast<std::size_t>(close)].begin;
        xml::ReadText content = xml::readContent(std::string_view(text).substr(begin, end - begin));
        repairs.add(content.repairs, begin);
        if (content.plain) entry.writtenAsIs |= StyleEntry::ValueAsIs;
        entry.value = std::move(content.text);
        entry.writtenValue = std::move(content.mended);
        last = close;
      }
    }
    entry.loadedIndex = static_cast<int>(document.entries.size()) - 1;
    entry.writtenAsIs |= attributesAsIs(entry);
    return last;
  };
  xml::takeFrame(document, xml::walkDocument(text, tokens, reader, repairs));
  document.loadedEntries = static_cast<int>(document.entries.size());
  document.repairs = xml::fileRepairs(text, repairs);
  return document;
}

Text formatStyleValuesDocument(const StyleValuesDocument& document) {
  const Text root = document.rootName.empty() ? Text(kDefaultRoot) : document.rootName;
  Text text;
  text.reserve(roughSize(document));
  text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  for (const Text& piece : document.prolog) text += piece + "\r\n";
  text += "<" + root + document.rootAttributes + ">\r\n";

  std::size_t nextPiece = 0;
  auto keptUpTo = [&](int before) {  // the pieces that stand before that loaded entry
    while (nextPiece < document.kept.size() && document.kept[nextPiece].before <= before) {
      text += "    " + document.kept[nextPiece].text + "\r\n";
      ++nextPiece;
    }
  };
  const std::vector<StyleEntry>& entries = document.entries;
  // For an added entry: the loaded entry that follows it in the list, if any.
  std::vector<int> nextLoaded(entries.size() + 1, -1);
  for (std::size_t i = entries.size(); i-- > 0;)
    nextLoaded[i] = entries[i].loadedIndex >= 0 ? entries[i].loadedIndex : nextLoaded[i + 1];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const StyleEntry& entry = entries[i];
    if (entry.loadedIndex >= 0) keptUpTo(entry.loadedIndex);
    else keptUpTo(nextLoaded[i] >= 0 ? nextLoaded[i] - 1 : document.loadedEntries);
    text += "    <";
    const std::size_t kindAt = text.size();
    appendElementName(text, entry.kind);
    const std::size_t kindSize = text.size() - kindAt;
    text += " name=\"";
    appendAttributeBytes(text, entry.name, entry.writtenName, entry.writtenAsIs & StyleEntry::NameAsIs);
    text += '"';
    if (!entry.scope.empty()) {
      text += " package=\"";
      appendAttributeBytes(text, entry.scope, entry.writtenScope, entry.writtenAsIs & StyleEntry::ScopeAsIs);
      text += '"';
    }
    text += entry.attributes;
    text += '>';
    appendContentBytes(text, entry.value, entry.writtenValue, entry.writtenAsIs & StyleEntry::ValueAsIs);
    text += "</";
    text.append(text, kindAt, kindSize);
    text += ">\r\n";
  }
  keptUpTo(document.loadedEntries);
  text += "</" + root + ">";
  for (const Text& piece : document.epilog) text += "\r\n" + piece;
  return text;
}

std::vector<StyleEntry> parseStyleValues(const Text& fileText) { return parseStyleValuesDocument(fileText).entries; }

Text formatStyleValues(const std::vector<StyleEntry>& entries) {
  StyleValuesDocument document;
  document.entries = entries;
  return formatStyleValuesDocument(document);
}

}  // namespace quillora
