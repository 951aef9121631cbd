/*
 * Checks the prefix and the number of digits, then shifts the hex digits into one 32-bit value
 * from the left, so that their written order gives the ARGB layout.
 */
#include "styles/colour_value.h"

namespace quillora {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint32_t> parseColourValue(const Text& value) {
  if (value.empty() || value[0] != '#') return std::nullopt;
  const std::size_t digits = value.size() - 1;
  if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return std::nullopt;
  std::uint32_t parsed = 0;
  for (std::size_t i = 1; i < value.size(); ++i) {
    int digit = hexDigit(value[i]);
    if (digit < 0) return std::nullopt;
    parsed = (parsed << 4) | static_cast<std::uint32_t>(digit);
    // The short forms double every digit: #F80 is #FF8800.
    if (digits <= 4) parsed = (parsed << 4) | static_cast<std::uint32_t>(digit);
  }
  // #F80 stands at 0x00FF8800 here and becomes 0xFFFF8800. With 4 or 8 digits the top byte already
  // holds the written alpha: #8F80 is 0x88FF8800.
  if (digits == 3 || digits == 6) parsed |= 0xFF000000u;
  return parsed;
}

}  // namespace quillora
