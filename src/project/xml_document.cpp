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

// A document type that names the root and at most its external identifier:
// an internal subset is more than this walk can keep well-formed.
bool isSimpleDocumentType(std::string_view whole) {
  std::string_view rest = whole.substr(2, whole.size() - 3);
  if (rest.substr(0, 7) != "DOCTYPE" || rest.size() < 9 || !isBlank(rest.substr(7, 1))) return false;
  rest = trimBlank(rest.substr(8));
  std::size_t end = 0;
  while (end < rest.size() && !isBlank(rest.substr(end, 1))) ++end;
  if (!isXmlName(rest.substr(0, end))) return false;
  rest = trimBlank(rest.substr(end));
  int literals = 0;
  if (rest.substr(0, 6) == "SYSTEM") literals = 1;
  else if (rest.substr(0, 6) == "PUBLIC") literals = 2;
  else return rest.empty();
  rest = rest.substr(6);
  for (int k = 0; k < literals; ++k) {
    const std::string_view before = rest;
    rest = trimBlank(rest);
    if (rest.size() == before.size() || rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return false;
    const std::size_t close = rest.find(rest[0], 1);
    if (close == std::string_view::npos) return false;
    rest = rest.substr(close + 1);
  }
  return isBlank(rest);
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
  bool sawDocumentType = false;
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
          const Text mended =
              mendPiece(trimmed, token.begin + static_cast<std::size_t>(trimmed.data() - whole.data()), repairs);
          // Left blank by what was left out, it is no text of its own.
          if (!isBlank(mended)) keep(Text(trimBlank(mended)));
        }
        break;
      case TokenKind::Instruction:
      {
        if (where == Prolog && isXmlDeclaration(whole)) break;
        Repairs own;
        Text mended = mendPiece(whole, token.begin, own);
        // One without a proper target would be read back as text.
        if (mended.compare(0, 2, "<?") != 0) {
          repairs.note(token.begin, Flaw::BrokenInstruction);
          break;
        }
        repairs.add(own, 0);
        keep(std::move(mended));
        break;
      }
      case TokenKind::Comment:
        keep(mendPiece(whole, token.begin, repairs));
        break;
      case TokenKind::Declaration:
        if (where != Prolog || sawDocumentType || !isSimpleDocumentType(whole)) {
          repairs.note(token.begin, Flaw::MisplacedMarkup);
          break;
        }
        sawDocumentType = true;
        keep(withoutForbidden(whole, token.begin, repairs));
        break;
      case TokenKind::CData: {
        if (where != Inside) {
          repairs.note(token.begin, Flaw::MisplacedMarkup);
          break;
        }
        // Sections back to back are one piece: mending may split one in two.
        std::size_t end = token.end;
        while (t + 1 < count && tokens[static_cast<std::size_t>(t) + 1].kind == TokenKind::CData &&
               tokens[static_cast<std::size_t>(t) + 1].begin == end)
          end = tokens[static_cast<std::size_t>(++t)].end;
        keep(mendPiece(std::string_view(text).substr(token.begin, end - token.begin), token.begin, repairs));
        break;
      }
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
          Repairs own;
          Text element = mendPiece(std::string_view(text).substr(token.begin, end.end - token.begin), token.begin, own);
          // Its start tag is no markup (a broken name or attributes, an end tag
          // that is none): it gives way to what it holds, which is read on.
          if (!isWholeElement(element)) {
            Text attributes;
            Repairs ignored;
            const bool tagIsFine =
                isXmlName(token.name) && mendAttributes(tagText(text, token).substr(token.name.size()), attributes, ignored);
            repairs.note(token.begin, tagIsFine ? Flaw::UnclosedElement : Flaw::BrokenAttributes);
            break;
          }
          repairs.add(own, 0);
          keep(std::move(element));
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
