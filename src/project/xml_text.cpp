/*
 * Turns raw XML content and attribute values into two texts built side by side, the one a reader
 * shows and a mended one to save, and turns typed text back into XML. Plain input takes a
 * shortcut. Other content is cut into tokens, its tags are paired to decide which are markup, and
 * each token then goes to the output either as markup or as characters to be escaped. Flaws found
 * on reading are counted with the position of the first, so offsets are carried through every
 * step; typed text is escaped without counting.
 */
#include "project/xml_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "project/encoding.h"
#include "project/xml_scan.h"

namespace quillora::xml {
namespace {

// Read mends flawed markup and counts the repairs. Typed counts nothing, and a tag, comment or
// instruction that would need mending is taken as characters, so the user's text is not changed
// behind their back.
enum class Mode { Read, Typed };

// A lead byte and the byte after it are one character when that byte can be
// one's second: text read from a file that did not decode keeps its bytes,
// and a control character or markup after a stray lead byte is still itself.
std::size_t charLength(std::string_view s, std::size_t i);

// One character onto the text: a lead byte without its second byte becomes
// "?", as it does when the text is saved.
std::size_t appendChar(Text& out, std::string_view s, std::size_t i) {
  // The returned length is what was consumed from s, so a caller can step by it whether the
  // character was copied or replaced by "?".
  const std::size_t length = charLength(s, i);
  if (length == 1 && (static_cast<unsigned char>(s[i]) & 0x80)) out += '?';
  else out += s.substr(i, length);
  return length;
}

std::size_t charLength(std::string_view s, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  // The last byte of the text has no second byte, so a lead byte there counts as one byte. So do
  // 0x80 and 0xFF, which lead no pair.
  if (lead < 0x81 || lead == 0xFF || i + 1 >= s.size()) return 1;
  const unsigned char second = static_cast<unsigned char>(s[i + 1]);
  // Digits as second bytes let a four-byte GB18030 character pass as two pairs. "<" (0x3C), ">"
  // (0x3E) and "&" (0x26) lie outside the ranges and so are never swallowed by a stray lead byte;
  // "]" (0x5D) lies inside, which is why text must be walked by whole characters.
  const bool pairs = (second >= 0x30 && second <= 0x39) || (second >= 0x40 && second <= 0x7E) ||
                     (second >= 0x80 && second <= 0xFE);
  return pairs ? 2 : 1;
}

// The length of a character XML does not allow at i, 0 for any other: the
// control characters but tab and the line breaks, and U+FFFE and U+FFFF, whose
// GB18030 forms are four bytes.
std::size_t forbiddenAt(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
  // This has to be asked before charLength is used: 84 31 A4 38 would otherwise pass as two
  // ordinary pairs, 84 31 and A4 38.
  if (c == 0x84 && s.substr(i, 3) == "\x84\x31\xA4" && i + 3 < s.size() && (s[i + 3] == '\x38' || s[i + 3] == '\x39'))
    return 4;
  return 0;
}

// 1: may start a name; 2: may stand in one after its start.
constexpr std::array<unsigned char, 256> kNameBytes = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t b = 0; b < 0x100; ++b) {
    // Every high byte counts as a name start here, as a single byte cannot tell which character it
    // belongs to; isXmlName judges the decoded character afterwards.
    const bool start = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b == ':' || b >= 0x80;
    table[b] = start ? 1 : (b >= '0' && b <= '9') || b == '-' || b == '.' ? 2 : 0;
  }
  return table;
}();
bool isNameStart(unsigned char c) { return kNameBytes[c] == 1; }
bool isNameChar(unsigned char c) { return kNameBytes[c] != 0; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool allowedCodePoint(std::uint32_t c) {
  // The gaps are the surrogates D800 to DFFF and the two code points FFFE and FFFF. Below 0x20
  // just tab and the line breaks pass, so "&#0;" is no reference.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// A reference at s[i] == '&': its length and the text it stands for, or 0 when
// it is none a reader without a document type knows.
std::size_t referenceAt(std::string_view s, std::size_t i, Text& decoded, bool& named) {
  const std::size_t semicolon = s.find(';', i + 1);
  named = false;
  // A body has at most 11 bytes, which holds the longest plain form, "#x10FFFF". The limit keeps
  // an "&" in prose from pairing with a distant ";". A longer entity name leaves `named` false and
  // is reported as a bare ampersand.
  if (semicolon == std::string_view::npos || semicolon - i > 12) return 0;
  const std::string_view body = s.substr(i + 1, semicolon - i - 1);
  if (body.empty()) return 0;
  if (body[0] == '#') {
    // The "x" must be lower case, as XML has it: in "&#X41;" the "X" is read as a decimal digit
    // and refused. "&#x41;" gives 65, so decoded is "A" and the length 6.
    const bool hex = body.size() > 1 && body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    std::uint32_t value = 0;
    for (char d : digits) {
      int digit = -1;
      if (d >= '0' && d <= '9') digit = d - '0';
      else if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
      else if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
      if (digit < 0) return 0;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      // Testing after each digit also prevents overflow: value is at most 0x10FFFF before the next
      // multiplication by 16, which fits in 32 bits however many leading digits there are.
      if (value > 0x10FFFF) return 0;
    }
    if (!allowedCodePoint(value)) return 0;
    std::string utf8;
    appendUtf8(utf8, static_cast<char32_t>(value));
    decoded = value < 0x80 ? Text(1, static_cast<char>(value)) : textFromUtf8(utf8);
    return semicolon - i + 1;
  }
  static constexpr struct {
    std::string_view name;
    char c;
  } kPredefined[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& entity : kPredefined) {
    if (body == entity.name) {
      decoded = Text(1, entity.c);
      return semicolon - i + 1;
    }
  }
  // An unknown entity is still no reference, so the caller escapes its "&" either way; the flag
  // just chooses which flaw is reported.
  named = isXmlName(body);
  return 0;
}

// Text as a reader shows it and as it is written. Reading, references are
// decoded and kept as written; typed, every "&" is the character.
struct Out {
  Mode mode;
  // Both grow together: whatever is left out of one is left out of the other, and they differ
  // where a character is escaped, decoded or wrapped.
  Text shown, bytes;
  Repairs repairs;
  int brackets = 0;  // "]" characters just before, for "]]>"

  // Brackets start again after markup, since "]]" before a tag and ">" after it do not form "]]>".
  void markup(std::string_view piece) {
    shown += piece;
    bytes += piece;
    brackets = 0;
  }

  void note(std::size_t at, Flaw flaw) {
    // Escaping what was typed is normal writing, not a repair.
    if (mode == Mode::Read) repairs.note(at, flaw);
  }

  // `base` is the offset of s in the whole scanned text, so that noted positions refer to that
  // text and not to the token.
  void characters(std::string_view s, std::size_t base) {
    for (std::size_t i = 0; i < s.size();) {
      if (const std::size_t forbidden = forbiddenAt(s, i)) {
        note(base + i, Flaw::ForbiddenCharacter);
        // The bracket count is kept here on purpose: in "]", a control character, "]>", leaving
        // the control character out brings the brackets together, the count reaches 2 and the ">"
        // is escaped.
        i += forbidden;
        continue;
      }
      const char c = s[i];
      if (c == '&') {
        Text decoded;
        bool named = false;
        const std::size_t length = mode == Mode::Read ? referenceAt(s, i, decoded, named) : 0;
        if (length > 0) {
          shown += decoded;
          // The reference keeps its written form: "&#65;" is shown as "A" but saved as "&#65;", so
          // an untouched value does not change on saving.
          bytes += s.substr(i, length);
          i += length;
        } else {
          note(base + i, named ? Flaw::UnknownEntity : Flaw::BareAmpersand);
          shown += '&';
          bytes += "&amp;";
          ++i;
        }
        brackets = 0;
        continue;
      }
      if (c == '<') {
        note(base + i, Flaw::StrayLessThan);
        shown += '<';
        bytes += "&lt;";
      } else if (c == '>' && brackets >= 2) {
        note(base + i, Flaw::CdataEndInText);
        shown += '>';
        bytes += "&gt;";
      } else {
        const std::size_t length = appendChar(shown, s, i);
        appendChar(bytes, s, i);
        // c is the first byte of the character, so a two-byte character ending in the byte of "]"
        // sets the count back to 0.
        brackets = c == ']' ? brackets + 1 : 0;
        i += length;
        continue;
      }
      brackets = 0;
      ++i;
    }
  }
};

// A comment's body mended: no forbidden characters, no "--", no "-" at its end.
Text mendedCommentBody(std::string_view body, bool& flawed, std::size_t base, Repairs& repairs) {
  Text out;
  for (std::size_t i = 0; i < body.size();) {
    if (const std::size_t forbidden = forbiddenAt(body, i)) {
      flawed = true;
      repairs.note(base + i, Flaw::ForbiddenCharacter);
      i += forbidden;
      continue;
    }
    // The test looks at the output, not the body, so hyphens that meet because a forbidden
    // character between them was dropped are parted too. "a---b" becomes "a- - -b" and counts as
    // two repairs.
    if (body[i] == '-' && !out.empty() && out.back() == '-') {
      flawed = true;
      repairs.note(base + i, Flaw::BrokenComment);
      out += ' ';
    }
    i += appendChar(out, body, i);
  }
  // A closing hyphen would run into the "-->" that follows and form "--" there.
  if (!out.empty() && out.back() == '-') {
    flawed = true;
    repairs.note(base + body.size(), Flaw::BrokenComment);
    out += ' ';
  }
  return out;
}

// The target of an instruction that may stand inside an element.
bool goodInstruction(std::string_view whole) {
  // Takes off "<?" and "?>", so the token must hold both.
  const std::string_view inner = whole.substr(2, whole.size() - 4);
  std::size_t end = 0;
  while (end < inner.size() && !isSpace(inner[end])) ++end;
  const std::string_view target = inner.substr(0, end);
  if (!isXmlName(target)) return false;
  // Setting bit 0x20 folds the case, so "xml" is refused in any spelling, as XML reserves it.
  // Longer targets such as "xml-stylesheet" pass.
  return !(target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l');
}

// Which start and end tags are markup: proper tags, each start paired with the
// nearest open one's end tag; tags left open inside a pair are characters.
// `partners`, when given: each paired start tag's end tag, else -1.
std::vector<bool> markupTags(const Text& text, const std::vector<Token>& tokens, Mode mode,
                             std::vector<int>* partners = nullptr) {
  std::vector<bool> markup(tokens.size(), false);
  if (partners) partners->assign(tokens.size(), -1);
  // A stack of the start tags still waiting for an end tag, innermost last, as token indexes.
  std::vector<std::size_t> open;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    const Token& token = tokens[t];
    if (token.kind == TokenKind::StartTag) {
      if (!isXmlName(token.name)) continue;
      Text mended;
      Repairs repairs;
      if (!mendAttributes(tagText(text, token).substr(token.name.size()), mended, repairs)) continue;
      if (mode == Mode::Typed && repairs.count > 0) continue;
      if (token.selfClosing) markup[t] = true;
      else open.push_back(t);
    } else if (token.kind == TokenKind::EndTag) {
      // What stands between "</" and ">": for "</b >" that is "b ", the name and then blanks,
      // which are allowed. Anything else after the name makes the tag characters.
      const std::string_view inner = std::string_view(text).substr(token.begin + 2, token.end - token.begin - 3);
      if (!isXmlName(token.name) || !isBlank(inner.substr(token.name.size()))) continue;
      for (std::size_t k = open.size(); k-- > 0;) {
        if (tokens[open[k]].name != token.name) continue;
        markup[open[k]] = markup[t] = true;
        if (partners) (*partners)[open[k]] = static_cast<int>(t);
        // Drops the matched tag and all opened after it. In "<a><b></a>" the end tag pairs with
        // "a", and "b" goes off the stack unmarked, so it is written as characters. An end tag
        // that matches nothing leaves the stack as it was.
        open.resize(k);
        break;
      }
    }
  }
  return markup;
}

// A "]]>" in the text is split across two sections.
Text wrapCdata(const Text& value) {
  Text out = "<![CDATA[";
  for (std::size_t i = 0; i < value.size();) {
    if (value.compare(i, 3, "]]>") == 0) {
      // "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>": the first section ends after "]]" and the
      // second starts with ">", so a reader joins them to the same text.
      out += "]]]]><![CDATA[>";
      i += 3;
    } else {
      // A two-byte character whose second byte is "]" is copied whole.
      const std::size_t length = charLength(value, i);
      out += value.substr(i, length);
      i += length;
    }
  }
  return out + "]]>";
}

// Eight ASCII bytes, none a control character, "&", "<" or "]": one test of
// all at once, without branches.
inline bool plainWord(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  // The XOR turns a wanted byte into zero, and subtracting one from zero sets its high bit, which
  // the mask then finds. Tabs and line breaks are refused here as well, though they are plain, so
  // a false result means "look closer" and not "needs work".
  const std::uint64_t amp = w ^ (ones * '&'), lt = w ^ (ones * '<'), bracket = w ^ (ones * ']');
  const std::uint64_t flagged =
      (w - ones * 0x20) | ((amp - ones) & ~amp) | ((lt - ones) & ~lt) | ((bracket - ones) & ~bracket);
  // Below 0x20 and the zero tests are exact only without high bytes, which are refused too.
  return ((flagged & ~w & highs) | (w & highs)) == 0;
}

// Nearly every value is plain text: nothing to decode, escape or mend.
bool isPlain(std::string_view raw) {
  // 1: a byte that may need decoding, escaping or mending; 2: a lead byte.
  static const auto kinds = [] {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 0x20; ++b) table[static_cast<std::size_t>(b)] = b == '\t' || b == '\n' || b == '\r' ? 0 : 1;
    for (unsigned char b : {'&', '<', ']'}) table[b] = 1;
    for (int b = 0x80; b < 0x100; ++b) table[static_cast<std::size_t>(b)] = 2;
    // Must follow the loop above, which would set it to 2. Other characters led by 0x84 also take
    // the full scan, which costs time but gives the same text.
    table[0x84] = 1;  // U+FFFE and U+FFFF begin with it
    return table;
  }();
  const std::size_t n = raw.size();
  std::size_t i = 0;
  while (n - i >= 8) {
    std::uint64_t word;
    std::memcpy(&word, raw.data() + i, sizeof word);
    if (!plainWord(word)) break;
    i += 8;
  }
  // An empty text ends here as a word of spaces and is plain. A refused word may merely hold a tab
  // or a two-byte character, so the byte loop below decides.
  if (n - i < 8) {  // the short rest as one word, made up with spaces
    std::uint64_t word = 0x2020202020202020u;
    for (std::size_t k = i; k < n; ++k)
      word = (word & ~(std::uint64_t{0xFF} << 8 * (k - i))) |
             std::uint64_t{static_cast<unsigned char>(raw[k])} << 8 * (k - i);
    if (plainWord(word)) return true;
  }
  bool ascii = true;  // words are tried where ASCII is
  while (i < n) {
    if (ascii && n - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, raw.data() + i, sizeof word);
      if (plainWord(word)) {
        i += 8;
        continue;
      }
    }
    const unsigned char kind = kinds[static_cast<unsigned char>(raw[i])];
    if (kind == 0) {
      ascii = true;
      ++i;
      continue;
    }
    if (kind == 1) return false;
    const std::size_t length = charLength(raw, i);
    // The full scan has to turn it into "?".
    if (length == 1) return false;  // a stray lead byte
    ascii = false;
    // Stepping over both bytes keeps a second byte equal to "]" from being looked up as a bracket.
    i += length;
  }
  return true;
}

Out scanContent(std::string_view raw, Mode mode, bool* wholeCdata = nullptr) {
  Out out{mode, {}, {}, {}, 0};
  if (isPlain(raw)) {
    out.shown = out.bytes = Text(raw);
    return out;
  }
  // The tokens and the pieces below are views into this copy, so it has to live until the end of
  // the scan.
  const Text text(raw);
  const std::vector<Token> tokens = tokenize(text);
  const std::vector<bool> markup = markupTags(text, tokens, mode);
  if (wholeCdata) {
    *wholeCdata = !tokens.empty();
    // One token of another kind, even white space beside the section, makes this false. The flag
    // is not written for plain text, so the caller must start it at false.
    for (const Token& token : tokens) *wholeCdata = *wholeCdata && token.kind == TokenKind::CData;
  }
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    const Token& token = tokens[t];
    const std::string_view whole = std::string_view(text).substr(token.begin, token.end - token.begin);
    switch (token.kind) {
      case TokenKind::StartTag:
        if (!markup[t]) {
          out.characters(whole, token.begin);
        } else if (mode == Mode::Read) {
          Text attributes;
          Repairs repairs;
          // markupTags has already tried this, but discarded the mended text and the repairs, so
          // it is done again for tags that are kept.
          mendAttributes(tagText(text, token).substr(token.name.size()), attributes, repairs);
          // The repairs are counted from the end of the name; the added 1 is the "<".
          out.repairs.add(repairs, token.begin + 1 + token.name.size());
          out.markup(repairs.count == 0 ? whole
                                        : "<" + Text(token.name) + attributes + (token.selfClosing ? "/>" : ">"));
        } else {
          out.markup(whole);
        }
        break;
      case TokenKind::EndTag:
        if (markup[t]) out.markup(whole);
        else out.characters(whole, token.begin);
        break;
      case TokenKind::Comment: {
        bool flawed = false;
        Repairs repairs;
        // The body starts after the 4 bytes of "<!--", and 7 is the length of both marks. Its
        // positions already include the token's, hence the base 0 below.
        const Text body = mendedCommentBody(whole.substr(4, whole.size() - 7), flawed, token.begin + 4, repairs);
        if (mode == Mode::Typed && flawed) {
          out.characters(whole, token.begin);
        } else {
          out.repairs.add(repairs, 0);
          out.markup("<!--" + body + "-->");
        }
        break;
      }
      case TokenKind::Instruction: {
        Repairs repairs;
        // For example, in "<?a ?", a control character, ">b?>", dropping the control character
        // would leave "?>" in the middle. The first "?>" is then not the last two bytes, and the
        // whole token is written as characters.
        const Text mended = withoutForbidden(whole, token.begin, repairs);
        // Leaving a character out must not end it early.
        if (!goodInstruction(whole) || (mode == Mode::Typed && repairs.count > 0) ||
            mended.find("?>") != mended.size() - 2) {
          out.characters(whole, token.begin);
        } else {
          out.repairs.add(repairs, 0);
          out.markup(mended);
        }
        break;
      }
      case TokenKind::CData:
        // Typed section marks are text like any other; writeContent makes a section when its
        // `cdata` argument asks for one.
        if (mode == Mode::Typed) {
          out.characters(whole, token.begin);
        } else {
          Repairs repairs;
          const Text inner = withoutForbidden(whole.substr(9, whole.size() - 12), token.begin + 9, repairs);
          out.repairs.add(repairs, 0);
          // Nothing is decoded inside a section: "&amp;" there is shown as those five characters.
          out.shown += inner;
          out.bytes += wrapCdata(inner);  // a "]]>" made by leaving a character out is split
          out.brackets = 0;
        }
        break;
      case TokenKind::Declaration:
      case TokenKind::Text:
        out.characters(whole, token.begin);
        break;
    }
  }
  return out;
}

}  // namespace

void Repairs::note(std::size_t at, Flaw flaw) {
  // Keeps the smallest position whatever the order of calls; of two flaws at one position, the one
  // noted first stays.
  if (count == 0 || at < firstAt) {
    firstAt = at;
    first = flaw;
  }
  ++count;
}

void Repairs::add(const Repairs& other, std::size_t base) {
  if (other.count == 0) return;
  // note already counts one of the other's repairs, so the rest are added below: 2 and 3 make 3
  // here, then 5.
  note(base + other.firstAt, other.first);
  count += other.count - 1;
}

FileRepairs fileRepairs(const Text& fileText, const Repairs& repairs) {
  FileRepairs out{repairs.count, 0, repairs.first};
  if (repairs.count == 0) return out;
  out.line = 1;
  const std::size_t end = std::min(repairs.firstAt, fileText.size());
  for (std::size_t i = 0; i < end; ++i)
    if (fileText[i] == '\n') ++out.line;
  return out;
}

Text flawText(Flaw flaw) {
  // There is no default case, so a compiler that warns of unhandled values points out a new Flaw
  // without a text.
  switch (flaw) {
    case Flaw::None: return Text();
    case Flaw::BareAmpersand: return "未转义的“&”"_text;
    case Flaw::UnknownEntity: return "未定义的实体引用"_text;
    case Flaw::StrayLessThan: return "未转义的“<”"_text;
    case Flaw::ForbiddenCharacter: return "XML 不允许的控制字符"_text;
    case Flaw::CdataEndInText: return "文本中的“]]>”"_text;
    case Flaw::BrokenComment: return "注释中的“--”"_text;
    case Flaw::BrokenAttributes: return "写法不对的属性"_text;
    case Flaw::RepeatedAttribute: return "重复的属性"_text;
    case Flaw::UnclosedElement: return "没有结束标记的元素"_text;
    case Flaw::StrayEndTag: return "多余的结束标记"_text;
    case Flaw::TextOutsideRoot: return "根元素之外的文本"_text;
    case Flaw::MisplacedMarkup: return "不能出现在此处的声明或 CDATA"_text;
    case Flaw::BrokenInstruction: return "写法不对的处理指令"_text;
    case Flaw::BrokenRootTag: return "写法不对的根元素标记"_text;
    case Flaw::UnclosedRoot: return "根元素没有结束标记"_text;
    case Flaw::ElementAfterRoot: return "根元素之后的元素"_text;
    case Flaw::UnfinishedMarkup: return "未写完的标记"_text;
  }
  return Text();
}

Text repairsStatus(const Text& shownPath, const FileRepairs& repairs) {
  return shownPath + "不是完好的 XML：第 "_text + std::to_string(repairs.line) + " 行有"_text + flawText(repairs.first) +
         "；保存时将修复 "_text + std::to_string(repairs.count) + " 处"_text;
}

Text repairedStatus(const Text& shownPath, int count) {
  return "已修复"_text + shownPath + "中 "_text + std::to_string(count) + " 处不完好的 XML"_text;
}

ReadText readContent(std::string_view raw) {
  if (isPlain(raw)) return ReadText{Text(raw), Text(raw), false, {}, true};
  bool wholeCdata = false;
  Out out = scanContent(raw, Mode::Read, &wholeCdata);
  return ReadText{std::move(out.shown), std::move(out.bytes), wholeCdata, out.repairs};
}

bool contentReadsAs(std::string_view bytes, const Text& text, bool& wholeCdata) {
  wholeCdata = false;
  // Plain bytes read as themselves, so they are compared without building anything.
  if (isPlain(bytes)) return bytes == text;
  const ReadText read = readContent(bytes);
  wholeCdata = read.wholeCdata;
  return read.text == text;
}

bool attributeReadsAs(std::string_view bytes, const Text& text) {
  return isPlain(bytes) ? bytes == text : readAttributeValue(bytes).text == text;
}

Text writeContent(const Text& text, bool cdata) {
  if (cdata) {
    Repairs ignored;
    return wrapCdata(withoutForbidden(text, 0, ignored));
  }
  // Well-formed markup in the text stays markup: "a & <b>c</b>" becomes "a &amp; <b>c</b>". A
  // typed "&amp;" becomes "&amp;amp;", so that it reads back as typed.
  return scanContent(text, Mode::Typed).bytes;
}

ReadText readAttributeValue(std::string_view raw) {
  if (isPlain(raw)) return ReadText{Text(raw), Text(raw), false, {}, true};
  Out out{Mode::Read, {}, {}, {}, 0};
  // An attribute value holds no markup, so it is not cut into tokens and each "<" in it is
  // escaped.
  out.characters(raw, 0);
  return ReadText{std::move(out.shown), std::move(out.bytes), false, out.repairs};
}

Text writeAttributeValue(const Text& text) {
  Text out;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t forbidden = forbiddenAt(text, i)) {
      i += forbidden;
      continue;
    }
    switch (text[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // The result is meant to stand between double quotes; a single quote is left as it is.
      case '"': out += "&quot;"; break;
      // Written as references because an XML reader turns literal tabs and line breaks in an
      // attribute value into spaces.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        i += appendChar(out, text, i);
        continue;
    }
    ++i;
  }
  return out;
}

bool plainAttributes(const std::vector<Attribute>& attributes) {
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    const Attribute& a = attributes[k];
    // False does not mean flawed: a value with a correct "&amp;" is not plain either and just
    // takes the longer way.
    if (!isXmlName(a.name) || !isPlain(a.value)) return false;
    for (std::size_t j = 0; j < k; ++j)
      if (attributes[j].name == a.name) return false;
  }
  return true;
}

bool mendAttributes(std::string_view afterName, Text& mended, Repairs& repairs, std::vector<Attribute>* kept) {
  std::vector<Attribute> attributes;
  // On failure mended, repairs and kept are left untouched.
  if (!parseAttributes(afterName, attributes)) return false;
  // Nearly always there is nothing to mend: then nothing is built.
  if (plainAttributes(attributes)) {
    mended = Text(afterName);
    if (kept) *kept = std::move(attributes);
    return true;
  }
  Text out;
  // The caller's repairs may hold earlier counts, so whether something was mended here is told by
  // the difference.
  const int before = repairs.count;
  std::vector<std::string_view> names;
  std::size_t previousEnd = 0;
  for (const Attribute& a : attributes) {
    // Works because the attributes are views into afterName; repairs are noted relative to its
    // start.
    const std::size_t at = static_cast<std::size_t>(a.whole.data() - afterName.data());
    // The white space before it as written: a tab after the name stays a tab.
    const std::string_view gap = afterName.substr(previousEnd, at - previousEnd);
    // Moved on before the checks, so a dropped attribute takes the white space before it along: `
    // a="1" a="2" b="3"` becomes ` a="1" b="3"`. The first of a repeated name is kept.
    previousEnd = at + a.whole.size();
    if (!isXmlName(a.name)) {
      repairs.note(at, Flaw::BrokenAttributes);
      continue;
    }
    bool repeated = false;
    for (std::string_view name : names) repeated = repeated || name == a.name;
    if (repeated) {
      repairs.note(at, Flaw::RepeatedAttribute);
      continue;
    }
    names.push_back(a.name);
    const ReadText value = readAttributeValue(a.value);
    repairs.add(value.repairs, static_cast<std::size_t>(a.value.data() - afterName.data()));
    // The quote as written is used again, since the other kind may stand unescaped in the value.
    const char quote = a.whole.back();
    out += gap;
    out += value.repairs.count == 0 ? Text(a.whole) : Text(a.name) + "=" + quote + value.mended + quote;
  }
  out += afterName.substr(previousEnd);
  mended = repairs.count == before ? Text(afterName) : out;
  if (kept) {
    kept->clear();
    // The attributes are views of the text as written, so they are handed out when that text
    // stands unchanged; after a repair `kept` stays empty.
    if (repairs.count == before) *kept = std::move(attributes);
  }
  return true;
}

Text attributeText(std::string_view raw) { return isPlain(raw) ? Text(raw) : readAttributeValue(raw).text; }

bool isWholeElement(std::string_view piece) {
  const Text text(piece);
  const std::vector<Token> tokens = tokenize(text);
  std::vector<int> partners;
  const std::vector<bool> markup = markupTags(text, tokens, Mode::Read, &partners);
  if (tokens.empty() || tokens[0].kind != TokenKind::StartTag || !markup[0]) return false;
  const int last = static_cast<int>(tokens.size()) - 1;
  // The first tag's partner must be the very last token: "<a></a><b></b>" has it at 1 of 3 and
  // fails, as does a space after the end tag.
  return tokens[0].selfClosing ? last == 0 : partners[0] == last;
}

Text mendPiece(std::string_view piece, std::size_t base, Repairs& repairs) {
  Out out = scanContent(piece, Mode::Read);
  // `base` is where the piece begins in the caller's text.
  repairs.add(out.repairs, base);
  return out.bytes;
}

Text withoutForbidden(std::string_view text, std::size_t base, Repairs& repairs) {
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t forbidden = forbiddenAt(text, i)) {
      repairs.note(base + i, Flaw::ForbiddenCharacter);
      i += forbidden;
      continue;
    }
    // A stray lead byte becomes "?" here without a repair being noted, so a count of 0 does not
    // promise unchanged text.
    i += appendChar(out, text, i);
  }
  return out;
}

bool isXmlName(std::string_view name) {
  if (name.empty() || !isNameStart(static_cast<unsigned char>(name[0]))) return false;
  bool wide = false;
  for (char c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    wide = wide || b >= 0x80;
    // High bytes are let through here and judged as decoded characters below.
    if (b < 0x80 && !isNameChar(b)) return false;
  }
  if (!wide) return true;
  // Beyond ASCII, only letters every reader takes in a name: the older rules
  // some readers keep allow far fewer characters than the newer ones.
  const std::string utf8 = textToUtf8(Text(name));
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      if (!isNameChar(b)) return false;  // what a broken pair converted to
      ++i;
      continue;
    }
    const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    // The mask keeps the lead byte's own bits. E4 B8 AD has two more bytes: 4, then 0x138, then
    // 0x4E2D, which lies in the range from 0x4E00 to 0x9FA5.
    std::uint32_t c = b & (0x3F >> more);
    for (int k = 1; k <= more && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(more) + 1;
    const bool letter = (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x131) ||
                        (c >= 0x391 && c <= 0x3A9) || (c >= 0x3B1 && c <= 0x3C9) || (c >= 0x410 && c <= 0x44F) ||
                        (c >= 0x3041 && c <= 0x3094) || (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x4E00 && c <= 0x9FA5) ||
                        (c >= 0xAC00 && c <= 0xD7A3);
    // Every character in these ranges may also start a name, so the first one needs no test of its
    // own.
    if (!letter) return false;
  }
  return true;
}

}  // namespace quillora::xml
