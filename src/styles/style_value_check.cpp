#include "styles/style_value_check.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "project/encoding.h"
#include "styles/colour_value.h"
#include "styles/style_value_kinds.h"

namespace quillora {
namespace {

const Text& kColourReason = "颜色应为 #RGB、#ARGB、#RRGGBB、#AARRGGBB 或 @color/ 引用"_text;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isNameChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Empty text fails, which is how the callers refuse a missing package, type, name or run of
// digits.
bool allOf(std::string_view text, bool (*test)(char)) {
  if (text.empty()) return false;
  for (char c : text)
    if (!test(c)) return false;
  return true;
}

struct Reference {
  bool attribute = false;  // ?[package:][attr/]name
  std::string_view type;   // of an @ reference
};

// @[*][package:]type/name or ?[*][package:][attr/]name; nothing when malformed.
std::optional<Reference> parseReference(std::string_view text) {
  Reference reference;
  reference.attribute = text.front() == '?';
  text.remove_prefix(1);
  if (!text.empty() && text.front() == '*') text.remove_prefix(1);  // a private resource
  // "?android:attr/x" loses "android:" here and leaves "attr/x". With a colon further on, as in
  // "@color/a:b", the package would be "color/a", and its slash fails the test.
  if (std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    if (!allOf(text.substr(0, colon), isNameChar)) return std::nullopt;
    text.remove_prefix(colon + 1);
  }
  std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    reference.type = text.substr(0, slash);
    if (!allOf(reference.type, [](char c) { return c >= 'a' && c <= 'z'; })) return std::nullopt;
    if (reference.attribute && reference.type != "attr") return std::nullopt;
    text.remove_prefix(slash + 1);
  } else if (!reference.attribute) {
    // An @ reference needs a type, while ?name may stand without one.
    return std::nullopt;
  }
  if (!allOf(text, isNameChar)) return std::nullopt;
  return reference;
}

// [+-] then digits with an optional fraction, or a fraction alone; the length
// of the number, 0 when there is none.
std::size_t numberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // "16dp" gives 2 and "-.5sp" gives 3; a sign or point without digits gives 0, although i has
  // moved past it.
  return digits == 0 ? 0 : i;
}

std::optional<Text> checkDimen(std::string_view value) {
  const std::size_t number = numberLength(value);
  if (number == 0) return "尺寸应为数字加单位，如 16dp"_text;
  const std::string_view unit = value.substr(number);
  if (unit.empty()) return "尺寸缺少单位（dp、sp、px 等）"_text;
  // The unit is compared exactly, so "16DP" and "16 dp" are both refused.
  for (std::string_view known : {"dp", "dip", "sp", "px", "pt", "in", "mm"})
    if (unit == known) return std::nullopt;
  return "尺寸单位应为 dp、dip、sp、px、pt、in 或 mm"_text;
}

std::optional<Text> checkInteger(std::string_view value) {
  // No sign is taken before 0x: "-0x10" goes on to the decimal test and fails at the x, as does a
  // bare "0x". Eight digits fill 32 bits, so 0xFFFFFFFF passes.
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    const std::string_view digits = value.substr(2);
    if (!allOf(digits, isHexDigit)) return "不是整数"_text;
    if (digits.size() > 8) return "整数超出 32 位范围"_text;
    return std::nullopt;
  }
  const bool negative = !value.empty() && value[0] == '-';
  if (!value.empty() && (value[0] == '-' || value[0] == '+')) value.remove_prefix(1);
  if (!allOf(value, isDigit)) return "不是整数"_text;
  // -2147483648 passes and 2147483648 does not. The limit is tested after each digit, so a long
  // run of digits stops before parsed can overflow.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t parsed = 0;
  for (char c : value) {
    parsed = parsed * 10 + static_cast<std::uint64_t>(c - '0');
    if (parsed > limit) return "整数超出 32 位范围"_text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Text> checkColourLiteral(const Text& value) {
  if (parseColourValue(value)) return std::nullopt;
  return Text(kColourReason);
}

std::optional<Text> checkDimenLiteral(const Text& value) { return checkDimen(value); }

std::optional<Text> checkIntegerLiteral(const Text& value) { return checkInteger(value); }

std::optional<Text> checkBoolLiteral(const Text& value) {
  for (std::string_view known : {"true", "false", "TRUE", "FALSE", "True", "False"})
    if (value == known) return std::nullopt;
  return "布尔值应为 true 或 false"_text;
}

std::optional<Text> checkDrawableLiteral(const Text& value) {
  // A colour paints the whole drawable.
  if (parseColourValue(value)) return std::nullopt;
  if (value[0] == '#') return Text(kColourReason);
  return "drawable 应为图片引用（如 @drawable/x）或颜色"_text;
}

std::optional<Text> checkStyleValue(const Text& kind, const Text& value) {
  const StyleValueKind* form = findStyleValueKind(textLower(kind));
  if (!form || !form->checkLiteral) return std::nullopt;
  // Must come before front() and back(), which need a character to read.
  if (value.empty()) return "值为空"_text;
  if (isSpace(value.front()) || isSpace(value.back())) return "值的首尾有空白"_text;
  if (value[0] == '@' || value[0] == '?') {
    if (value == "@null") {
      if (form->takesNull) return std::nullopt;
      return "@null 只能用于 drawable"_text;
    }
    std::optional<Reference> reference = parseReference(value);
    if (!reference) return Text("引用的写法不对，应如 @"_text + Text(form->referenceTypes[0]) + "/名称"_text);
    // The text of a ? reference does not tell the attribute's type, so it suits every checked
    // kind.
    if (reference->attribute) return std::nullopt;
    for (std::string_view type : form->referenceTypes)
      if (!type.empty() && type == reference->type) return std::nullopt;
    return Text(form->wrongReference);
  }
  return form->checkLiteral(value);
}

int countInvalidStyleValues(const std::vector<StyleEntry>& entries) {
  int count = 0;
  for (const StyleEntry& entry : entries)
    if (checkStyleValue(entry.kind, entry.value)) ++count;
  return count;
}

}  // namespace quillora
