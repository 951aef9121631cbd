#include "styles/style_values.h"

#include <array>

#include "project/xml_scan.h"

namespace quillora {
namespace {

using xml::Token;
using xml::TokenKind;

// In the order they are tested.
constexpr std::array<const char*, 7> kAcceptedKinds = {"color", "integer", "string", "bool",
                                                       "item",  "drawable", "dimen"};

bool isAcceptedKind(const Text& kind) {
  for (const char* accepted : kAcceptedKinds)
    if (kind == accepted) return true;
  return false;
}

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

// The kind, name, scope and other attributes of a tag of an accepted kind
// with a space after it, or false for any other tag.
bool readEntryTag(std::string_view tagView, StyleEntry& entry) {
  const Text tag(tagView);
  const int space = textFind(tag, " ");
  if (space <= 1) return false;
  entry.kind = textLower(textLeft(tag, space - 1));
  if (!isAcceptedKind(entry.kind)) return false;
  std::vector<xml::Attribute> attributes;
  // The name ends at the first space; a tab or line break before it makes it no entry.
  if (!xml::parseAttributes(tagView.substr(static_cast<std::size_t>(space - 1)), attributes)) {
    entry.name = looseName(tag, space);
    entry.scope = looseScope(tag);
    return true;
  }
  bool named = false, scoped = false;
  for (const xml::Attribute& a : attributes) {
    if (a.name == "name" && !named) {
      entry.name = Text(a.value);
      named = true;
    } else if (a.name == "package" && !scoped) {
      entry.scope = Text(a.value);
      scoped = true;
    } else {
      entry.attributes += ' ';
      entry.attributes += a.whole;
    }
  }
  return true;
}

Text slice(const Text& text, std::size_t begin, std::size_t end) { return text.substr(begin, end - begin); }

}  // namespace

StyleValuesDocument parseStyleValuesDocument(const Text& text) {
  StyleValuesDocument document;
  const std::vector<Token> tokens = xml::tokenize(text);
  enum { Prolog, Inside, Epilog } where = Prolog;
  int rootEnd = -1;
  auto keep = [&](Text piece) {
    if (where == Inside) document.kept.push_back({static_cast<int>(document.entries.size()), std::move(piece)});
    else (where == Prolog ? document.prolog : document.epilog).push_back(std::move(piece));
  };
  const int count = static_cast<int>(tokens.size());
  for (int t = 0; t < count; ++t) {
    const Token& token = tokens[static_cast<std::size_t>(t)];
    switch (token.kind) {
      case TokenKind::Text: {
        // Outside the root it cannot stand in a well-formed file; holding a "<",
        // it is the unfinished rest of a broken one.
        const std::string_view piece = std::string_view(text).substr(token.begin, token.end - token.begin);
        if (where == Inside && !xml::isBlank(piece) && piece.find('<') == std::string_view::npos &&
            xml::wholeCharacters(piece))
          keep(Text(xml::trimBlank(piece)));
        break;
      }
      case TokenKind::Instruction:
        // The declaration is written anew, with the encoding the file is saved in.
        if (where == Prolog && text.compare(token.begin, 5, "<?xml") == 0 && token.end - token.begin > 5) {
          const char after = text[token.begin + 5];
          if (after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '?') break;
        }
        keep(slice(text, token.begin, token.end));
        break;
      case TokenKind::Comment:
      case TokenKind::Declaration:
        keep(slice(text, token.begin, token.end));
        break;
      case TokenKind::CData:
        if (where == Inside) keep(slice(text, token.begin, token.end));
        break;
      case TokenKind::EndTag:
        if (t == rootEnd) where = Epilog;
        break;  // a stray end tag cannot be kept well-formed
      case TokenKind::StartTag: {
        StyleEntry entry;
        if (readEntryTag(xml::tagText(text, token), entry)) {
          if (where == Prolog) where = Inside;  // a file of bare entries: no root
          std::size_t valueBegin = token.end, valueEnd = token.end;
          if (!token.selfClosing) {
            int close = token.match;
            // Without its own end tag the value runs to the next end tag.
            if (close == -1)
              for (int u = t + 1; u < count && close == -1; ++u)
                if (tokens[static_cast<std::size_t>(u)].kind == TokenKind::EndTag) close = u;
            if (close != -1) {
              valueEnd = tokens[static_cast<std::size_t>(close)].begin;
              if (close == rootEnd) rootEnd = -1;
              t = close;
            }
          }
          entry.value = slice(text, valueBegin, valueEnd);
          entry.loadedIndex = static_cast<int>(document.entries.size());
          document.entries.push_back(std::move(entry));
        } else if (where == Prolog) {
          where = token.selfClosing ? Epilog : Inside;
          // A broken root tag gives way to the program's own.
          xml::readRootTag(text, token, document.rootName, document.rootAttributes);
          rootEnd = token.match;
        } else {
          // What cannot be kept well-formed is passed over; what it held is read on.
          const int last = xml::keptElementEnd(tokens, t);
          if (last == -1) break;
          keep(slice(text, token.begin, tokens[static_cast<std::size_t>(last)].end));
          if (last == rootEnd) rootEnd = -1;
          t = last;
        }
        break;
      }
    }
  }
  document.loadedEntries = static_cast<int>(document.entries.size());
  return document;
}

Text formatStyleValuesDocument(const StyleValuesDocument& document) {
  const Text root = document.rootName.empty() ? Text(kDefaultRoot) : document.rootName;
  Text text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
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
    text += entry.kind;
    text += " name=\"";
    text += entry.name;
    text += '"';
    if (!entry.scope.empty()) text += " package=\"" + entry.scope + "\"";
    text += entry.attributes;
    text += '>';
    text += entry.value;
    text += "</";
    text += entry.kind;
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
