#include "styles/style_value_check.h"

#include <gtest/gtest.h>

#include "project/encoding.h"

namespace quillora {
namespace {

// One row of the verdict table: valid is true where the check has to return no reason at all.
struct Case {
  const char* kind;
  const char* value;
  bool valid;
};

TEST(StyleValueCheck, ValuesPerKind) {
  // Many rows stand just inside or outside a limit. A decimal integer stops at 2147483647, yet
  // 0XFFFFFFFF passes: hexadecimal may fill all 32 bits, and only 0x100000000 is too much. A kind
  // that is not known, such as widget, takes any value. That is why Color is paired with the bad
  // value #zz: it would pass if the capital letter made the kind unknown, so its refusal proves
  // that case is ignored.
  const Case cases[] = {
      // color: the four literal forms and colour references
      {"color", "#F80", true},
      {"color", "#8f80", true},
      {"color", "#ff1234", true},
      {"color", "#80FF1234", true},
      {"color", "#ff12345", false},
      {"color", "#ff123456789", false},
      {"color", "#GG0000", false},
      {"color", "ff0000", false},
      {"color", "blue-ish", false},
      {"color", "@color/accent", true},
      {"color", "@android:color/white", true},
      {"color", "@*android:color/primary_text_light", true},
      {"color", "?attr/colorAccent", true},
      {"color", "?android:attr/textColorPrimary", true},
      {"color", "?android:textColorPrimary", true},
      {"color", "@drawable/accent", false},
      {"color", "@dimen/accent", false},
      {"color", "@color/", false},
      {"color", "@color/a b", false},
      {"color", "@color", false},
      {"color", "?dimen/x", false},
      {"color", "?", false},
      {"color", "@null", false},
      {"color", " #FFFFFF", false},
      {"color", "#FFFFFF ", false},
      {"color", "\n#FFFFFF\n", false},
      {"color", "", false},
      // dimen: a number and one of the units, signs and fractions allowed
      {"dimen", "16dp", true},
      {"dimen", "16dip", true},
      {"dimen", "1.5sp", true},
      {"dimen", ".5px", true},
      {"dimen", "2.pt", true},
      {"dimen", "-4dp", true},
      {"dimen", "+4dp", true},
      {"dimen", "0in", true},
      {"dimen", "10mm", true},
      {"dimen", "16", false},
      {"dimen", "16 dp", false},
      {"dimen", "16DP", false},
      {"dimen", "16em", false},
      {"dimen", "16dpx", false},
      {"dimen", "dp", false},
      {"dimen", "-dp", false},
      {"dimen", ".dp", false},
      {"dimen", "1.2.3dp", false},
      {"dimen", "1e3dp", false},
      {"dimen", "@dimen/margin", true},
      {"dimen", "@android:dimen/status_bar_height", true},
      {"dimen", "?attr/actionBarSize", true},
      {"dimen", "@color/margin", false},
      // integer: 32-bit decimal with a sign, or hexadecimal
      {"integer", "0", true},
      {"integer", "-12", true},
      {"integer", "+12", true},
      {"integer", "2147483647", true},
      {"integer", "-2147483648", true},
      {"integer", "2147483648", false},
      {"integer", "-2147483649", false},
      {"integer", "99999999999999999999999", false},
      {"integer", "0x7f", true},
      {"integer", "0XFFFFFFFF", true},
      {"integer", "0x100000000", false},
      {"integer", "0x", false},
      {"integer", "0xG1", false},
      {"integer", "1.5", false},
      {"integer", "12a", false},
      {"integer", "-", false},
      {"integer", "@integer/count", true},
      {"integer", "@dimen/count", false},
      // bool
      {"bool", "true", true},
      {"bool", "false", true},
      {"bool", "True", true},
      {"bool", "FALSE", true},
      {"bool", "tRUE", false},
      {"bool", "yes", false},
      {"bool", "1", false},
      {"bool", "@bool/enabled", true},
      {"bool", "?android:attr/windowNoTitle", true},
      // drawable: a picture reference, @null, or a colour
      {"drawable", "@drawable/icon_bg", true},
      {"drawable", "@mipmap/ic_launcher", true},
      {"drawable", "@android:drawable/btn_default", true},
      {"drawable", "@color/accent", true},
      {"drawable", "@null", true},
      {"drawable", "?attr/selectableItemBackground", true},
      {"drawable", "#80FF0000", true},
      {"drawable", "#80FF000", false},
      {"drawable", "icon_bg.png", false},
      {"drawable", "@string/icon", false},
      // kinds without a form, and the kind's letter case
      {"string", "", true},
      {"string", " anything at all ", true},
      {"item", "#zz", true},
      {"widget", "#zz", true},
      {"Color", "#zz", false},
      {"DIMEN", "16dp", true},
  };
  for (const Case& c : cases) {
    // The rows share the same expectations, so the trace tells which one failed; the quotes around
    // the value make blanks at its ends visible.
    SCOPED_TRACE(std::string(c.kind) + " \"" + c.value + "\"");
    std::optional<Text> reason = checkStyleValue(c.kind, c.value);
    // A missing reason means a valid value, hence the negation. EXPECT instead of ASSERT lets the
    // remaining rows run after a wrong verdict.
    EXPECT_EQ(!reason, c.valid);
    if (reason) {
      EXPECT_FALSE(reason->empty());
    }
  }
}

TEST(StyleValueCheck, TheReasonSaysWhatIsWrong) {
  EXPECT_EQ(checkStyleValue("color", ""), Text("值为空"_text));
  // Blanks are reported ahead of the form: #FFF alone is a valid colour, so the trailing space is
  // the whole fault.
  EXPECT_EQ(checkStyleValue("color", "#FFF "), Text("值的首尾有空白"_text));
  EXPECT_EQ(checkStyleValue("color", "#ff12345"), Text("颜色应为 #RGB、#ARGB、#RRGGBB、#AARRGGBB 或 @color/ 引用"_text));
  EXPECT_EQ(checkStyleValue("color", "@dimen/x"), Text("颜色只能引用 @color/ 或 ?attr/"_text));
  // The type is right and the name is missing, so the reason is about how a reference is written,
  // not about which type the kind may refer to, as in the case above.
  EXPECT_EQ(checkStyleValue("dimen", "@dimen/"), Text("引用的写法不对，应如 @dimen/名称"_text));
  // Three faults of a dimension are told apart: 16 has a number without a unit, 16em has a number
  // with a unit that is not accepted, and wide has no number to start with.
  EXPECT_EQ(checkStyleValue("dimen", "16"), Text("尺寸缺少单位（dp、sp、px 等）"_text));
  EXPECT_EQ(checkStyleValue("dimen", "16em"), Text("尺寸单位应为 dp、dip、sp、px、pt、in 或 mm"_text));
  EXPECT_EQ(checkStyleValue("dimen", "wide"), Text("尺寸应为数字加单位，如 16dp"_text));
  // 4294967296 is 2 to the power of 32: well-formed digits that do not fit, which is a different
  // reason from text that is no number.
  EXPECT_EQ(checkStyleValue("integer", "4294967296"), Text("整数超出 32 位范围"_text));
  EXPECT_EQ(checkStyleValue("integer", "four"), Text("不是整数"_text));
  EXPECT_EQ(checkStyleValue("bool", "yes"), Text("布尔值应为 true 或 false"_text));
  EXPECT_EQ(checkStyleValue("bool", "@null"), Text("@null 只能用于 drawable"_text));
  // The leading # decides the reason: #12 is judged as a colour with too few digits, while
  // icon.png is told what a drawable may be.
  EXPECT_EQ(checkStyleValue("drawable", "#12"), Text("颜色应为 #RGB、#ARGB、#RRGGBB、#AARRGGBB 或 @color/ 引用"_text));
  EXPECT_EQ(checkStyleValue("drawable", "icon.png"), Text("drawable 应为图片引用（如 @drawable/x）或颜色"_text));
}

TEST(StyleValueCheck, CountsTheEntriesAtFault) {
  const std::vector<StyleEntry> entries = {
      {"a", "color", "#ff12345", ""},      {"b", "color", "#FF123456", ""}, {"c", "dimen", "16", "android"},
      {"d", "string", "#ff12345", ""},     {"e", "bool", "true", ""},      {"f", "integer", "0x1G", ""},
      {"g", "drawable", "@drawable/x", ""},
  };
  // The three are a with seven hex digits, c without a unit and f with a G among its hex digits.
  // Entry d has the same text as a but passes, since a string has no form to break.
  EXPECT_EQ(countInvalidStyleValues(entries), 3);
  EXPECT_EQ(countInvalidStyleValues({}), 0);
}

}  // namespace
}  // namespace quillora
