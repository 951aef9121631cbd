/*
 * Writes a picked colour as hex text whose length and letter case follow the value being replaced.
 */
#include "styles/picked_colour_text.h"

#include "styles/colour_value.h"

namespace quillora {
namespace {

// A value with digits alone, such as #112233, gives false, as does mixed case.
bool usesLowerCase(const Text& oldValue) {
  if (oldValue.empty() || oldValue[0] != '#') return false;
  bool lower = false;
  for (char c : oldValue) {
    if (c >= 'A' && c <= 'F') return false;
    if (c >= 'a' && c <= 'f') lower = true;
  }
  return lower;
}

}  // namespace

Text pickedColourText(const Text& oldValue, std::uint32_t argb) {
  const std::optional<std::uint32_t> old = parseColourValue(oldValue);
  if (old == argb) return oldValue;
  // For an empty value this wraps to a huge number, which matches neither 3 nor 6.
  const std::size_t oldDigits = oldValue.size() - 1;
  const bool withoutAlpha = old && (oldDigits == 3 || oldDigits == 6) && (argb >> 24) == 0xFF;
  const char* digits = usesLowerCase(oldValue) ? "0123456789abcdef" : "0123456789ABCDEF";
  const int count = withoutAlpha ? 6 : 8;
  Text text = "#";
  // Highest digit first: six digits start at shift 20, which skips alpha.
  for (int shift = (count - 1) * 4; shift >= 0; shift -= 4) text += digits[(argb >> shift) & 0xF];
  return text;
}

}  // namespace quillora
