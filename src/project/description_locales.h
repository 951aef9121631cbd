#pragma once
// The description's texts that stand in elements of their own among the kept
// ones: a text element such as <designer>, and the per-locale lists
// (<titles><title locale="en_US">…</title></titles>, <authors>, <designers>,
// <descriptions>) read into one row per locale. Written back, what nobody
// changed keeps its bytes and what changed takes its element's own form.
#include <array>
#include <string_view>
#include <vector>

#include "project/text.h"

namespace quillora {

// One row of the lists: what they give for one locale.
struct LocaleTexts {
  Text locale, title, author, designer, description;
  bool operator==(const LocaleTexts&) const = default;
};

// The lists, in the order a file that lacks them gets them.
enum class LocaleColumn { Title, Author, Designer, Description };
constexpr std::array<LocaleColumn, 4> kLocaleColumns = {LocaleColumn::Title, LocaleColumn::Author,
                                                        LocaleColumn::Designer, LocaleColumn::Description};

Text& columnText(LocaleTexts& row, LocaleColumn column);
const Text& columnText(const LocaleTexts& row, LocaleColumn column);
// "titles" and the "title" each of its items is.
const char* listName(LocaleColumn column);
const char* itemName(LocaleColumn column);

// The name of the element a kept piece is, or "" for a comment, text and the like.
std::string_view keptElementName(std::string_view piece);

// A kept element's text as shown; `cdata` tells whether it was wholly CDATA.
Text readTextElement(const Text& piece, bool& cdata);
// The element with the text in it: the piece itself when it reads as the
// text, else its tag as written around the text, in CDATA when the element
// was; an empty piece is a new element of the name, in CDATA when `cdata`.
Text writeTextElement(const Text& piece, std::string_view name, const Text& text, bool cdata);

// A kept list's items into the rows: the first item of a locale fills that
// row's column, adding the row when no earlier list had the locale. Items
// without a locale, and later ones of a locale, stay as they stand.
void readLocaleList(const Text& piece, LocaleColumn column, std::vector<LocaleTexts>& rows);
// The list with the rows' texts in it: its items of locales that no row holds
// any more are left out, the others carry their row's text (their own bytes
// where unchanged), and a row's text the list lacks is added after its items,
// in CDATA when `cdata`. Only the first row of a locale counts, and a row
// without a locale none. An empty piece is a new list. Empty: no list is
// written (a new one without texts, or one whose items were all left out).
Text writeLocaleList(const Text& piece, LocaleColumn column, const std::vector<LocaleTexts>& rows, bool cdata);

}  // namespace quillora
