/*
 * Checks parseColourValue against a table of strings, each paired with the number expected of it,
 * alpha in the top byte, or with nullopt where the string must be refused.
 */
#include "styles/colour_value.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(ColourValue, ReadsTheFourFormsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> colour;
  };
  // Short forms double each digit, so #8F80 is 88 FF 88 00; without alpha digits the alpha is FF,
  // and #F80 gives 0xFFFF8800.
  const Case cases[] = {
      {"#F80", 0xFFFF8800u},
      {"#8F80", 0x88FF8800u},
      {"#1a2B3c", 0xFF1A2B3Cu},
      {"#801a2B3c", 0x801A2B3Cu},
      {"#00000000", 0x00000000u},
      {"#FFFFFF", 0xFFFFFFFFu},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"#12", std::nullopt},
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"#123456789", std::nullopt},
      {"123456", std::nullopt},
      {"#12345G", std::nullopt},
      {" #123456", std::nullopt},
      {"#123456 ", std::nullopt},
      {"@color/white", std::nullopt},
      {"#-12", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseColourValue(c.text), c.colour);
  }
}

}  // namespace
}  // namespace quillora
