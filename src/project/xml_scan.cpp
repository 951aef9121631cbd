#include "project/xml_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cctype>
#include <string>
#include <unordered_map>

namespace quillora::xml {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t step(const Text& text, std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0x80) ? i + 2 : i + 1; }

// The position of the pattern at or after i, stepping over two-byte
// characters, or npos.
std::size_t findFrom(const Text& text, std::string_view pattern, std::size_t i) {
  const std::size_t n = text.size();
  while (i < n) {
    if (text.compare(i, pattern.size(), pattern) == 0 && i + pattern.size() <= n) return i;
    i = step(text, i);
  }
  return Text::npos;
}

std::size_t findChar(const Text& text, char c, std::size_t i) {
  const std::size_t n = text.size();
  while (i < n) {
    const char b = text[i];
    if (b == c) return i;
    i = (static_cast<unsigned char>(b) & 0x80) ? i + 2 : i + 1;
  }
  return Text::npos;
}

bool at(const Text& text, std::size_t i, std::string_view s) { return text.compare(i, s.size(), s) == 0; }

// How a tag's scan takes each byte: most are name or value characters that
// matter only as "not white space".
enum : unsigned char { kOther, kLead, kSpace, kMarkup };
constexpr std::array<unsigned char, 256> kTagBytes = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t b = 0x80; b < 0x100; ++b) table[b] = kLead;
  for (unsigned char b : {' ', '\t', '\r', '\n'}) table[b] = kSpace;
  for (unsigned char b : {'>', '<', '=', '"', '\''}) table[b] = kMarkup;
  return table;
}();

// The ">" that ends a tag, over quoted attribute values that may hold ">" or
// "/>"; a quote opens a value only after "=". When a quoted value meets a "<"
// or never ends, the tag is broken and ends at its first ">", as it always did.
// A "<" before the end is returned instead: the tag was never finished.
std::size_t tagEnd(const Text& text, std::size_t i) {
  const std::size_t start = i, n = text.size();
  bool afterEquals = false;
  while (i < n) {
    const char c = text[i];
    switch (kTagBytes[static_cast<unsigned char>(c)]) {
      case kOther: afterEquals = false; ++i; continue;
      case kLead: afterEquals = false; i += 2; continue;
      case kSpace: ++i; continue;
      default: break;
    }
    if (c == '>' || c == '<') return i;
    if (c == '=') {
      afterEquals = true;
      ++i;
      continue;
    }
    if (afterEquals) {  // a quote opening a value
      std::size_t close = i + 1;
      while (close < n && text[close] != c && text[close] != '<') close = step(text, close);
      if (close >= n || text[close] == '<') {
        const std::size_t lt = findChar(text, '<', i);
        const std::size_t first = findChar(text, '>', start);
        return lt < first ? lt : first;
      }
      i = close;
    }
    afterEquals = false;
    ++i;
  }
  // Only a ">" inside a quoted value is left.
  return findChar(text, '>', start);
}

// Past the ">" of a declaration, over a bracketed internal subset.
std::size_t declarationEnd(const Text& text, std::size_t i) {
  int depth = 0;
  for (; i < text.size(); i = step(text, i)) {
    if (text[i] == '[') ++depth;
    else if (text[i] == ']' && depth > 0) --depth;
    else if (text[i] == '>' && depth == 0) return i + 1;
  }
  return Text::npos;
}

std::string_view nameAt(const Text& text, std::size_t from, std::size_t limit) {
  std::size_t e = from;
  while (e < limit && !isSpace(text[e]) && text[e] != '/' && text[e] != '>') e = step(text, e);
  return std::string_view(text).substr(from, std::min(e, limit) - from);
}

}  // namespace

std::vector<Token> tokenize(const Text& text) {
  std::vector<Token> tokens;
  const std::size_t n = text.size();
  // At most a text and a piece of markup for each "<", and one text after.
  std::size_t opens = 0;
  for (const char* p = text.data(), *e = p + n; (p = static_cast<const char*>(std::memchr(p, '<', e - p))); ++p) ++opens;
  tokens.reserve(2 * opens + 1);
  std::size_t i = 0;
  auto add = [&](TokenKind kind, std::size_t begin, std::size_t end) {
    tokens.push_back(Token{kind, begin, end, {}, false, -1});
    return &tokens.back();
  };
  while (i < n) {
    const std::size_t open = findChar(text, '<', i);
    if (open == Text::npos) {
      add(TokenKind::Text, i, n);
      break;
    }
    if (open > i) add(TokenKind::Text, i, open);
    std::size_t end = Text::npos;
    TokenKind kind = TokenKind::StartTag;
    if (at(text, open, "<!--")) {
      kind = TokenKind::Comment;
      end = findFrom(text, "-->", open + 4);
      if (end != Text::npos) end += 3;
    } else if (at(text, open, "<![CDATA[")) {
      kind = TokenKind::CData;
      end = findFrom(text, "]]>", open + 9);
      if (end != Text::npos) end += 3;
    } else if (at(text, open, "<?")) {
      kind = TokenKind::Instruction;
      end = findFrom(text, "?>", open + 2);
      if (end != Text::npos) end += 2;
    } else if (at(text, open, "<!")) {
      kind = TokenKind::Declaration;
      end = declarationEnd(text, open + 2);
    } else {
      kind = at(text, open, "</") ? TokenKind::EndTag : TokenKind::StartTag;
      end = tagEnd(text, open + 1);
      if (end != Text::npos && text[end] == '<') {  // unfinished: text up to the next markup
        add(TokenKind::Text, open, end);
        i = end;
        continue;
      }
      if (end != Text::npos) ++end;
    }
    if (end == Text::npos) {  // unfinished: the rest is text
      add(TokenKind::Text, open, n);
      break;
    }
    Token* token = add(kind, open, end);
    if (kind == TokenKind::StartTag) {
      token->name = nameAt(text, open + 1, end - 1);
      token->selfClosing = end - open >= 3 && text[end - 2] == '/';
      // A lead byte before the "/" may have carried the name over it.
      token->name = token->name.substr(0, std::min(token->name.size(), tagText(text, *token).size()));
    } else if (kind == TokenKind::EndTag) {
      token->name = nameAt(text, open + 2, end - 1);
    }
    i = end;
  }
  // Each end tag closes the latest unclosed start tag of its name: a value
  // holding markup of its own kind ends at its own end tag.
  std::unordered_map<std::string_view, std::vector<int>> open;
  for (int t = 0; t < static_cast<int>(tokens.size()); ++t) {
    Token& token = tokens[static_cast<std::size_t>(t)];
    if (token.kind == TokenKind::StartTag && !token.selfClosing && !token.name.empty()) {
      open[token.name].push_back(t);
    } else if (token.kind == TokenKind::EndTag) {
      auto found = open.find(token.name);
      if (found != open.end() && !found->second.empty()) {
        tokens[static_cast<std::size_t>(found->second.back())].match = t;
        found->second.pop_back();
      }
    }
  }
  return tokens;
}

std::string_view tagText(const Text& text, const Token& tag) {
  std::size_t length = tag.end - tag.begin - 2;
  if (tag.selfClosing) --length;
  return std::string_view(text).substr(tag.begin + 1, length);
}

bool innerTagsBalanced(const std::vector<Token>& tokens, int open, int close) {
  std::vector<bool> closed(static_cast<std::size_t>(close - open), false);
  for (int t = open + 1; t < close; ++t) {
    const Token& token = tokens[static_cast<std::size_t>(t)];
    if (token.kind == TokenKind::StartTag && !token.selfClosing) {
      if (token.match <= t || token.match >= close) return false;
      closed[static_cast<std::size_t>(token.match - open)] = true;
    } else if (token.kind == TokenKind::EndTag && !closed[static_cast<std::size_t>(t - open)]) {
      return false;
    }
  }
  return true;
}

bool isBlank(std::string_view text) {
  for (char c : text)
    if (!isSpace(c)) return false;
  return true;
}

std::string_view trimBlank(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  // Stepping, so that a space after a lead byte stays with it.
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t next = (static_cast<unsigned char>(text[i]) & 0x80) ? i + 2 : i + 1;
    if (!isSpace(text[i])) end = std::min(next, text.size());
    i = next;
  }
  return text.substr(0, end);
}

bool wholeCharacters(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) i += (static_cast<unsigned char>(text[i]) & 0x80) ? 2 : 1;
  return i == text.size();
}

bool parseAttributes(std::string_view s, std::vector<Attribute>& attributes) {
  attributes.clear();
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (true) {
    const std::size_t gap = i;
    while (i < n && isSpace(s[i])) ++i;
    if (i == n) return true;
    if (i == gap) return false;  // attributes are parted by white space
    const std::size_t nameBegin = i;
    while (i < n && !isSpace(s[i]) && s[i] != '=' && s[i] != '"' && s[i] != '\'') ++i;
    const std::size_t nameEnd = i;
    if (nameEnd == nameBegin) return false;
    while (i < n && isSpace(s[i])) ++i;
    if (i == n || s[i] != '=') return false;
    ++i;
    while (i < n && isSpace(s[i])) ++i;
    if (i == n || (s[i] != '"' && s[i] != '\'')) return false;
    const char quote = s[i];
    const std::size_t valueBegin = ++i;
    // Quotes are ASCII and never the second byte of a two-byte character; a
    // stray lead byte before one takes it, so a value with any has to be stepped.
    const void* close = std::memchr(s.data() + i, quote, n - i);
    const std::size_t found = close ? static_cast<std::size_t>(static_cast<const char*>(close) - s.data()) : n;
    unsigned char high = 0;
    for (std::size_t k = i; k < found; ++k) high |= static_cast<unsigned char>(s[k]);
    if (high & 0x80) {
      while (i < n && s[i] != quote) i += (static_cast<unsigned char>(s[i]) & 0x80) ? 2 : 1;
    } else {
      i = found;
    }
    if (i >= n) return false;
    attributes.push_back(Attribute{s.substr(nameBegin, nameEnd - nameBegin), s.substr(valueBegin, i - valueBegin),
                                   s.substr(nameBegin, i + 1 - nameBegin)});
    ++i;
  }
}

int keptElementEnd(const std::vector<Token>& tokens, int open) {
  const Token& token = tokens[static_cast<std::size_t>(open)];
  if (token.selfClosing) return open;
  if (token.match == -1 || !innerTagsBalanced(tokens, open, token.match)) return -1;
  return token.match;
}

}  // namespace quillora::xml
