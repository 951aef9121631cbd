/*
 * Reads and rewrites the texts of one kept element at a time, working on spans of its tokens so
 * that unedited bytes survive. A piece is tokenized afresh in each call, so no state carries over.
 * Reading a list walks its items, takes each one's locale and fills the rows; writing walks the
 * same items, puts the rows' texts in and joins the resulting parts. Both use the same test for an
 * item's locale, so an element that reading passes over for want of one is copied as it stands
 * when writing.
 */
#include "project/description_locales.h"

#include <algorithm>

#include "project/xml_scan.h"
#include "project/xml_text.h"

namespace quillora {

namespace {

using xml::Token;
using xml::TokenKind;

// An element among the tokens of a kept piece, as the file wrote it.
struct HeldElement {
  // These are views into the piece and its tokens, so both must outlive the element.
  std::string_view whole, name, attributes, content;
  bool empty = true;  // self-closing, or nothing between its tags
  int last = -1;      // its last token
};

// When no end is found, `last` stays -1 and `empty` stays true with all views blank, so callers
// check one of the two before using the rest.
HeldElement heldElement(const Text& text, const std::vector<Token>& tokens, int t) {
  const Token& tag = tokens[static_cast<std::size_t>(t)];
  HeldElement e;
  e.last = xml::keptElementEnd(tokens, t);
  if (e.last == -1) return e;
  const Token& end = tokens[static_cast<std::size_t>(e.last)];
  e.whole = std::string_view(text).substr(tag.begin, end.end - tag.begin);
  e.name = tag.name;
  // What follows the name, leading blank included, so it can be written straight after the name
  // again.
  e.attributes = xml::tagText(text, tag).substr(tag.name.size());
  if (!tag.selfClosing) e.content = std::string_view(text).substr(tag.end, end.begin - tag.end);
  e.empty = e.content.empty();
  return e;
}

Text newElement(std::string_view name, const Text& attributes, const Text& text, bool cdata) {
  const Text tag(name);
  return "<" + tag + attributes + ">" + xml::writeContent(text, cdata) + "</" + tag + ">";
}

// Its text written in: its own bytes while they read as the text, else its
// own form (CDATA when it was wholly CDATA; when it held nothing, `cdata`).
Text writeHeld(const HeldElement& e, const Text& text, bool cdata) {
  bool wholeCdata = false;
  if (xml::contentReadsAs(e.content, text, wholeCdata)) return Text(e.whole);
  const bool form = e.empty ? cdata : xml::readContent(e.content).wholeCdata;
  return newElement(e.name, Text(e.attributes), text, form);
}

// The locale an item is written for; empty when it names none.
Text itemLocale(const Text& text, const Token& tag, std::string_view item) {
  // An element of another name counts as one without a locale, as does a tag whose attributes do
  // not parse; the callers then leave it alone.
  if (tag.name != item) return {};
  std::vector<xml::Attribute> attributes;
  if (!xml::parseAttributes(xml::tagText(text, tag).substr(tag.name.size()), attributes)) return {};
  for (const xml::Attribute& a : attributes)
    if (a.name == "locale") return xml::readAttributeValue(a.value).text;
  return {};
}

// The first row of the locale, which alone counts.
template <typename Rows>
auto rowOf(Rows& rows, const Text& locale) -> decltype(&rows.front()) {
  // The pointer goes straight into the vector, so adding a row can invalidate it.
  for (auto& row : rows)
    if (row.locale == locale) return &row;
  return nullptr;
}

bool holds(const std::vector<Text>& locales, const Text& locale) {
  return std::find(locales.begin(), locales.end(), locale) != locales.end();
}

// The token that closes the list, or -1 when the piece is no such list.
int listEnd(const std::vector<Token>& tokens, LocaleColumn column) {
  if (tokens.empty() || tokens[0].kind != TokenKind::StartTag || tokens[0].name != listName(column)) return -1;
  return xml::keptElementEnd(tokens, 0);
}

}  // namespace

Text& columnText(LocaleTexts& row, LocaleColumn column) {
  switch (column) {
    case LocaleColumn::Title: return row.title;
    case LocaleColumn::Author: return row.author;
    case LocaleColumn::Designer: return row.designer;
    // Description leaves the switch for the shared return below, so every path returns a
    // reference.
    case LocaleColumn::Description: break;
  }
  return row.description;
}

const Text& columnText(const LocaleTexts& row, LocaleColumn column) {
  // The cast only serves to share the switch: nothing is written, and the result is const again.
  return columnText(const_cast<LocaleTexts&>(row), column);
}

const char* listName(LocaleColumn column) {
  constexpr const char* names[] = {"titles", "authors", "designers", "descriptions"};
  // The enum value is the index, so the names here must stay in the order of LocaleColumn.
  return names[static_cast<int>(column)];
}

const char* itemName(LocaleColumn column) {
  constexpr const char* names[] = {"title", "author", "designer", "description"};
  return names[static_cast<int>(column)];
}

std::string_view keptElementName(std::string_view piece) {
  if (piece.size() < 2 || piece[0] != '<' || piece[1] == '!' || piece[1] == '?') return {};
  std::size_t end = 1;
  while (end < piece.size() && piece[end] != '>' && piece[end] != '/' && !xml::isBlank(piece.substr(end, 1))) ++end;
  // The name ends at a blank, `/` or `>`: `<title/>` and `<title locale="en_US">` both give
  // `title`.
  return piece.substr(1, end - 1);
}

Text readTextElement(const Text& piece, bool& cdata) {
  cdata = false;
  const std::vector<Token> tokens = xml::tokenize(piece);
  if (tokens.empty() || tokens[0].kind != TokenKind::StartTag) return {};
  const HeldElement e = heldElement(piece, tokens, 0);
  if (e.empty) return {};
  xml::ReadText read = xml::readContent(e.content);
  cdata = read.wholeCdata;
  return std::move(read.text);
}

Text writeTextElement(const Text& piece, std::string_view name, const Text& text, bool cdata) {
  if (!piece.empty()) {
    const std::vector<Token> tokens = xml::tokenize(piece);
    if (!tokens.empty() && tokens[0].kind == TokenKind::StartTag) {
      const HeldElement e = heldElement(piece, tokens, 0);
      // A piece that is not a complete element falls through and is replaced by a new one.
      if (e.last != -1) return writeHeld(e, text, cdata);
    }
  }
  return newElement(name, {}, text, cdata);
}

void readLocaleList(const Text& piece, LocaleColumn column, std::vector<LocaleTexts>& rows) {
  const std::vector<Token> tokens = xml::tokenize(piece);
  const int close = listEnd(tokens, column);
  std::vector<Text> taken;
  // Token 0 is the list's own start tag. With `close` at -1 the loop never runs and the rows stay
  // as they were.
  for (int t = 1; t < close; ++t) {
    const Token& token = tokens[static_cast<std::size_t>(t)];
    if (token.kind != TokenKind::StartTag) continue;
    const HeldElement e = heldElement(piece, tokens, t);
    if (e.last == -1) continue;
    const Text locale = itemLocale(piece, token, itemName(column));
    // Jumps past the whole item, so elements nested inside it are not taken for items of the list.
    t = e.last;
    if (locale.empty() || holds(taken, locale)) continue;
    // Recorded even when the item is empty, so a later item of the same locale cannot fill the
    // column in its place.
    taken.push_back(locale);
    LocaleTexts* row = rowOf(rows, locale);
    if (!row) {
      rows.push_back(LocaleTexts{locale, {}, {}, {}, {}});
      // Taken again from the vector, since the lookup gave null and the row has only now been
      // added.
      row = &rows.back();
    }
    // An empty item still gets its row; without one, writing would take the item for a removed
    // locale and drop it.
    if (!e.empty) columnText(*row, column) = xml::readContent(e.content).text;
  }
}

// Collects the list as parts and joins them only if something changed. With a list of one `en_US`
// item on its own line, and rows for `en_US` and `zh_CN`, the first item is kept, its leading line
// break and indent are reused for a new `zh_CN` item, and the blank text before the end tag closes
// the list as before.
Text writeLocaleList(const Text& piece, LocaleColumn column, const std::vector<LocaleTexts>& rows, bool cdata) {
  const char* item = itemName(column);
  std::vector<Text> taken;
  // What stands between the tags, piece by piece: blank text is told apart
  // so that an item left out takes its line with it.
  struct Part {
    Text text;
    bool blank;
  };
  std::vector<Part> parts;
  Text open = "<" + Text(listName(column)) + ">";
  Text indent = "\r\n        ", tail = "\r\n    ";
  bool changed = piece.empty(), leftOut = false, sawItem = false;
  if (!piece.empty()) {
    const std::vector<Token> tokens = xml::tokenize(piece);
    const int close = listEnd(tokens, column);
    // A piece that is not this list, or has no end, goes back untouched, even if the rows hold
    // texts for it.
    if (close == -1) return piece;
    // A self-closing list opens and closes anew once it holds an item.
    open = "<" + Text(xml::tagText(piece, tokens[0])) + ">";
    indent = tail = "";
    for (int t = 1; t < close; ++t) {
      const Token& token = tokens[static_cast<std::size_t>(t)];
      const std::string_view whole = std::string_view(piece).substr(token.begin, token.end - token.begin);
      const HeldElement e = token.kind == TokenKind::StartTag ? heldElement(piece, tokens, t) : HeldElement{};
      // Text, comments and start tags without an end are copied token by token; blank text is
      // marked so it can be dropped or reused.
      if (e.last == -1) {
        parts.push_back({Text(whole), token.kind == TokenKind::Text && xml::isBlank(whole)});
        continue;
      }
      t = e.last;
      const Text locale = itemLocale(piece, token, item);
      const LocaleTexts* row = locale.empty() ? nullptr : rowOf(rows, locale);
      if (!locale.empty() && !row) {
        if (!parts.empty() && parts.back().blank) parts.pop_back();
        changed = leftOut = true;
        continue;
      }
      if (!sawItem && !locale.empty()) {
        sawItem = true;
        // The blank before the first surviving item becomes the indent for added ones, so they
        // line up with it.
        if (!parts.empty() && parts.back().blank) indent = parts.back().text;
      }
      // Checked after the removed-row case: a repeated item is copied as it stands only while its
      // locale still has a row.
      if (locale.empty() || holds(taken, locale)) {
        parts.push_back({Text(e.whole), false});
        continue;
      }
      taken.push_back(locale);
      // The row exists here, so an emptied text keeps its item and merely empties it.
      Text written = writeHeld(e, columnText(*row, column), cdata);
      if (written != e.whole) changed = true;
      parts.push_back({std::move(written), false});
    }
    if (!parts.empty() && parts.back().blank) {
      tail = parts.back().text;
      // The closing blank is taken off so that added items land before it, and is put back at the
      // end.
      parts.pop_back();
    }
    // With no item to copy from, the indent goes four spaces deeper than the end tag: a tail of a
    // line break and 4 spaces gives 8.
    if (!sawItem && !tail.empty()) indent = tail + "    ";
  }
  // Rows the list lacks, after its items.
  for (const LocaleTexts& row : rows) {
    const Text& text = columnText(row, column);
    // Comparing addresses singles out the first row of a locale, so a duplicate row adds no second
    // item. Locales in `taken` already had their text written above.
    if (row.locale.empty() || text.empty() || rowOf(rows, row.locale) != &row || holds(taken, row.locale)) continue;
    parts.push_back({indent, true});
    parts.push_back({newElement(item, " locale=\"" + xml::writeAttributeValue(row.locale) + "\"", text, cdata), false});
    changed = true;
  }
  // Returning the piece itself keeps its exact bytes, such as a self-closing tag that the rebuilt
  // form would open up.
  if (!changed) return piece;
  bool holdsAnything = false;
  for (const Part& part : parts) holdsAnything = holdsAnything || !part.blank;
  // Emptied of its items, or new with nothing to hold, it is not written.
  if (!holdsAnything && (leftOut || piece.empty())) return {};
  Text out = open;
  for (const Part& part : parts) out += part.text;
  return out + tail + "</" + listName(column) + ">";
}

}  // namespace quillora
