#include "project/xml_document.h"

namespace quillora::xml {
namespace {

std::string_view pieceOf(const Text& text, const Token& token) {
  return std::string_view(text).substr(token.begin, token.end - token.begin);
}

// The XML declaration, written anew with the encoding the file is saved in.
bool isXmlDeclaration(std::string_view whole) {
  if (whole.substr(0, 5) != "<?xml" || whole.size() <= 5) return false;
  const char after = whole[5];
  return after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '?';
}

}  // namespace

int contentEnd(const std::vector<Token>& tokens, int open, Repairs& repairs) {
  const Token& tag = tokens[static_cast<std::size_t>(open)];
  if (tag.match != -1) return tag.match;
  repairs.note(tag.begin, Flaw::UnclosedElement);
  for (std::size_t u = static_cast<std::size_t>(open) + 1; u < tokens.size(); ++u)
    if (tokens[u].kind == TokenKind::EndTag) return static_cast<int>(u);
  return -1;
}

bool readChildTag(const Text& text, const Token& tag, Text& attributes, Repairs& repairs) {
  Repairs found;
  if (!mendAttributes(tagText(text, tag).substr(tag.name.size()), attributes, found)) {
    repairs.note(tag.begin, Flaw::BrokenAttributes);
    attributes.clear();
    return false;
  }
  repairs.add(found, tag.begin + 1 + tag.name.size());
  return true;
}

DocumentFrame walkDocument(const Text& text, const std::vector<Token>& tokens, const ChildReader& reader,
                           Repairs& repairs) {
  DocumentFrame frame;
  enum { Prolog, Inside, Epilog } where = Prolog;
  int rootEnd = -1;
  auto keep = [&](Text piece) {
    if (where == Inside) reader.keep(std::move(piece));
    else (where == Prolog ? frame.prolog : frame.epilog).push_back(std::move(piece));
  };
  const int count = static_cast<int>(tokens.size());
  for (int t = 0; t < count; ++t) {
    const Token& token = tokens[static_cast<std::size_t>(t)];
    const std::string_view whole = pieceOf(text, token);
    switch (token.kind) {
      case TokenKind::Text:
        if (isBlank(whole)) break;
        // Holding a "<", it is the unfinished rest of a broken file.
        if (where != Inside) {
          repairs.note(token.begin, Flaw::TextOutsideRoot);
        } else if (whole.find('<') != std::string_view::npos || !wholeCharacters(whole)) {
          repairs.note(token.begin, Flaw::UnfinishedMarkup);
        } else {
          const std::string_view trimmed = trimBlank(whole);
          keep(mendPiece(trimmed, token.begin + static_cast<std::size_t>(trimmed.data() - whole.data()), repairs));
        }
        break;
      case TokenKind::Instruction:
        if (where == Prolog && isXmlDeclaration(whole)) break;
        keep(mendPiece(whole, token.begin, repairs));
        break;
      case TokenKind::Comment:
        keep(mendPiece(whole, token.begin, repairs));
        break;
      case TokenKind::Declaration:
        if (where != Prolog) {
          repairs.note(token.begin, Flaw::MisplacedMarkup);
          break;
        }
        keep(withoutForbidden(whole, token.begin, repairs));
        break;
      case TokenKind::CData:
        if (where == Inside) keep(mendPiece(whole, token.begin, repairs));
        else repairs.note(token.begin, Flaw::MisplacedMarkup);
        break;
      case TokenKind::EndTag:
        if (t == rootEnd) where = Epilog;
        else repairs.note(token.begin, Flaw::StrayEndTag);  // it cannot be kept well-formed
        break;
      case TokenKind::StartTag: {
        if (where == Epilog) {
          // A second root: its elements are read as the first root's children.
          repairs.note(token.begin, Flaw::ElementAfterRoot);
          where = Inside;
        }
        const int taken = reader.take(t);
        if (taken != -1) {
          if (where == Prolog) where = Inside;  // children without a root
          if (rootEnd > t && rootEnd <= taken) rootEnd = -1;
          t = taken;
        } else if (where == Prolog) {
          where = token.selfClosing ? Epilog : Inside;
          // A broken root tag gives way to the program's own.
          Repairs found;
          if (!isXmlName(token.name) ||
              !mendAttributes(tagText(text, token).substr(token.name.size()), frame.rootAttributes, found)) {
            repairs.note(token.begin, Flaw::BrokenRootTag);
            frame.rootAttributes.clear();
          } else {
            repairs.add(found, token.begin + 1 + token.name.size());
            frame.rootName = Text(token.name);
          }
          rootEnd = token.match;
          if (!token.selfClosing && rootEnd == -1) repairs.note(token.begin, Flaw::UnclosedRoot);
        } else {
          // What cannot be kept well-formed is passed over; what it held is read on.
          const int last = keptElementEnd(tokens, t);
          if (last == -1) {
            repairs.note(token.begin, Flaw::UnclosedElement);
            break;
          }
          const Token& end = tokens[static_cast<std::size_t>(last)];
          keep(mendPiece(std::string_view(text).substr(token.begin, end.end - token.begin), token.begin, repairs));
          if (last == rootEnd) rootEnd = -1;
          t = last;
        }
        break;
      }
    }
  }
  return frame;
}

}  // namespace quillora::xml
