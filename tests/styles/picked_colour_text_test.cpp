#include "styles/picked_colour_text.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(PickedColourText, FollowsTheFormAndCaseOfTheOldValue) {
  struct Case {
    const char* oldValue;
    std::uint32_t chosen;
    const char* written;
  };
  const Case cases[] = {
      {"#FF0000", 0xFF00AB00u, "#00AB00"},
      {"#ff0000", 0xFF00AB00u, "#00ab00"},
      {"#FF0000", 0x8000AB00u, "#8000AB00"},  // an alpha chosen is never dropped
      {"#F00", 0xFF00AB00u, "#00AB00"},
      {"#f00", 0xFF1A2B3Cu, "#1a2b3c"},
      {"#80FF0000", 0xFF00AB00u, "#FF00AB00"},
      {"#8f00", 0xFF00AB00u, "#ff00ab00"},
      {"#00000000", 0xFFFFFFFFu, "#FFFFFFFF"},
      {"#000000", 0xFFABCDEFu, "#ABCDEF"},     // digits alone: upper case
      {"#aBcDeF", 0xFFABCDEFu, "#aBcDeF"},     // the same colour: unchanged
      {"#aBcDeF", 0xFF0000EFu, "#0000EF"},     // mixed case: upper case
      {"#F80", 0xFFFF8800u, "#F80"},           // the same colour in its short form
      {"#ff12345", 0xFF123456u, "#ff123456"},  // not a colour: full form, its case
      {"", 0xFF123456u, "#FF123456"},
      {"@color/accent", 0xFFABCDEFu, "#FFABCDEF"},
      {"?attr/colorAccent", 0x00000000u, "#00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oldValue);
    EXPECT_EQ(pickedColourText(c.oldValue, c.chosen), c.written);
  }
}

}  // namespace
}  // namespace quillora
