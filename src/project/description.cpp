#include "project/description.h"

#include <array>

#include "project/paths.h"
#include "project/xml_scan.h"

namespace quillora {

namespace {

using xml::Token;
using xml::TokenKind;

constexpr std::array<const char*, 5> kFieldNames = {"title", "author", "version", "uiVersion", "resolution"};
const char* const kDefaultRoot = "MIUI-Theme";
const Text kCdataOpen = "<![CDATA[";
const Text kCdataClose = "]]>";

std::array<Text*, 5> fields(ThemeDescription& d) { return {&d.title, &d.author, &d.version, &d.uiVersion, &d.resolution}; }

// The field a tag opens: exactly its name between angle brackets (or
// self-closing), nothing else; -1 for any other tag.
int fieldOf(std::string_view tag) {
  for (std::size_t f = 0; f < kFieldNames.size(); ++f) {
    const std::string_view name = kFieldNames[f];
    if (tag.substr(0, name.size()) == name && xml::isBlank(tag.substr(name.size()))) return static_cast<int>(f);
  }
  return -1;
}

Text slice(const Text& text, std::size_t begin, std::size_t end) { return text.substr(begin, end - begin); }

// A value wholly wrapped in CDATA (sections back to back, as a "]]>" in it
// is written), unwrapped.
bool unwrapCdata(Text& value) {
  Text inner;
  std::size_t at = 0;
  while (at < value.size()) {
    if (value.compare(at, kCdataOpen.size(), kCdataOpen) != 0) return false;
    // Stepping over two-byte characters, whose second byte may be a "]".
    const int found = textFind(value, kCdataClose, static_cast<int>(at + kCdataOpen.size()) + 1);
    if (found == -1) return false;
    const std::size_t close = static_cast<std::size_t>(found - 1);
    inner += value.substr(at + kCdataOpen.size(), close - at - kCdataOpen.size());
    at = close + kCdataClose.size();
  }
  if (at == 0) return false;
  value = std::move(inner);
  return true;
}

// A "]]>" typed into the value is split across two sections.
Text wrapCdata(const Text& value) {
  Text out = kCdataOpen;
  for (std::size_t i = 0; i < value.size();) {
    if (value.compare(i, 3, kCdataClose) == 0) {
      out += "]]]]><![CDATA[>";
      i += 3;
    } else {
      // A two-byte character whose second byte is "]" is copied whole.
      const std::size_t length = (static_cast<unsigned char>(value[i]) & 0x80) ? 2 : 1;
      out += value.substr(i, length);
      i += length;
    }
  }
  return out + kCdataClose;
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

void appendLine(Text& out, const Text& name, const Text& value, bool cdata) {
  out += "    <" + name + ">" + (cdata ? wrapCdata(value) : value) + "</" + name + ">\r\n";
}

}  // namespace

ThemeDescription parseDescription(const Text& text) {
  ThemeDescription d;
  const std::vector<Token> tokens = xml::tokenize(text);
  enum { Prolog, Inside, Epilog } where = Prolog;
  int rootEnd = -1;
  std::array<bool, 5> found{};
  auto keep = [&](Text piece) { (where == Inside ? d.others : where == Prolog ? d.prolog : d.epilog).push_back(std::move(piece)); };
  const int count = static_cast<int>(tokens.size());
  for (int t = 0; t < count; ++t) {
    const Token& token = tokens[static_cast<std::size_t>(t)];
    const std::string_view whole = std::string_view(text).substr(token.begin, token.end - token.begin);
    switch (token.kind) {
      case TokenKind::Text:
        // Holding a "<", it is the unfinished rest of a broken file.
        if (where == Inside && !xml::isBlank(whole) && whole.find('<') == std::string_view::npos &&
            xml::wholeCharacters(whole))
          keep(Text(xml::trimBlank(whole)));
        break;
      case TokenKind::Instruction:
        // The declaration is written anew, with the encoding the file is saved in.
        if (where == Prolog && whole.substr(0, 5) == "<?xml" && whole.size() > 5 &&
            (whole[5] == ' ' || whole[5] == '\t' || whole[5] == '\r' || whole[5] == '\n' || whole[5] == '?'))
          break;
        keep(Text(whole));
        break;
      case TokenKind::Comment:
      case TokenKind::Declaration:
        keep(Text(whole));
        break;
      case TokenKind::CData:
        if (where == Inside) keep(Text(whole));
        break;
      case TokenKind::EndTag:
        if (t == rootEnd) where = Epilog;
        break;  // a stray end tag cannot be kept well-formed
      case TokenKind::StartTag: {
        const int field = fieldOf(xml::tagText(text, token));
        if (field != -1 && where != Epilog && !found[static_cast<std::size_t>(field)]) {
          int close = token.selfClosing ? -1 : token.match;
          // Without its own end tag the value runs to the next end tag.
          if (!token.selfClosing && close == -1)
            for (int u = t + 1; u < count && close == -1; ++u)
              if (tokens[static_cast<std::size_t>(u)].kind == TokenKind::EndTag) close = u;
          // With no end tag after it at all it is a broken tail: it claims no
          // field, so a later element of that name is the field.
          if (!token.selfClosing && close == -1) break;
          if (where == Prolog) where = Inside;  // fields without a root
          found[static_cast<std::size_t>(field)] = true;
          Text value;
          if (close != -1) {
            value = slice(text, token.end, tokens[static_cast<std::size_t>(close)].begin);
            if (close == rootEnd) rootEnd = -1;
            t = close;
          }
          if (unwrapCdata(value)) d.cdataFields |= 1u << field;
          *fields(d)[static_cast<std::size_t>(field)] = std::move(value);
        } else if (where == Prolog) {
          where = token.selfClosing ? Epilog : Inside;
          // A broken root tag gives way to the program's own.
          xml::readRootTag(text, token, d.rootName, d.rootAttributes);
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
  return d;
}

Text formatDescription(const ThemeDescription& d) {
  const Text root = d.rootName.empty() ? Text(kDefaultRoot) : d.rootName;
  Text out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  for (const Text& piece : d.prolog) out += piece + "\r\n";
  out += "<" + root + d.rootAttributes + ">\r\n";
  auto cdata = [&](int field) { return (d.cdataFields >> field) & 1u; };
  appendLine(out, "title", d.title, cdata(0));
  appendLine(out, "author", d.author, cdata(1));
  appendLine(out, "version", d.version, cdata(2));
  appendLine(out, "uiVersion", d.uiVersion, cdata(3));
  // An empty resolution is left out, unless a later element of that name is
  // kept: it would then be read as the field.
  if (!d.resolution.empty() || keepsFieldElement(d.others, "resolution"))
    appendLine(out, "resolution", d.resolution, cdata(4));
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
