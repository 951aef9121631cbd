#pragma once
// A tolerant scan of XML text into its top-level pieces: tags, comments,
// CDATA sections, processing instructions and the text between them. It never
// fails: what is not well-formed is passed on as it stands. Positions step over
// two-byte characters, as every text search does.
#include <cstddef>
#include <string_view>
#include <vector>

#include "project/text.h"

namespace quillora::xml {

enum class TokenKind { StartTag, EndTag, Comment, CData, Instruction, Declaration, Text };

struct Token {
  TokenKind kind;
  std::size_t begin, end;   // 0-based, end past the last byte
  std::string_view name;    // tags: the element name as written
  bool selfClosing = false;
  int match = -1;           // a start tag's own end tag (counting nested ones of its name), or -1
};

// Every byte of the text belongs to exactly one token, in order.
std::vector<Token> tokenize(const Text& text);

// Whether the tokens strictly between `open` and its end tag `close` are
// elements that each end inside that range: only then can the element be kept
// as it stands without its inner tags closing something around it.
bool innerTagsBalanced(const std::vector<Token>& tokens, int open, int close);

// The last token of the element a start tag opens when the element can be kept
// whole as it stands (the tag itself when self-closing), or -1: without its
// own end tag, or with inner tags ending outside it, a save would not stay
// well-formed.
int keptElementEnd(const std::vector<Token>& tokens, int open);

// A start tag's text between its "<" and ">", without a closing "/".
std::string_view tagText(const Text& text, const Token& tag);
// Whether the text is only spaces, tabs and line breaks.
bool isBlank(std::string_view text);
std::string_view trimBlank(std::string_view text);
// Whether every lead byte has its second byte within the text.
bool wholeCharacters(std::string_view text);

struct Attribute {
  std::string_view name, value, whole;  // whole: name, "=", quoted value as written
};
// The attributes after the element name, or false when they are not well-formed.
bool parseAttributes(std::string_view afterName, std::vector<Attribute>& attributes);

}  // namespace quillora::xml
