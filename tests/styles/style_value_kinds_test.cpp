#include "styles/style_value_kinds.h"

#include <gtest/gtest.h>

#include <set>

#include "styles/style_value_check.h"
#include "styles/style_values.h"

namespace quillora {
namespace {

// Every kind of the table is read from a file and listed by the dialog once;
// what else it says is what the check and the pictures go by.
TEST(StyleValueKinds, EveryKindIsReadListedAndCheckedByTheTable) {
  std::set<std::string_view> listed;
  for (std::string_view name : dialogKindNames()) listed.insert(name);
  EXPECT_EQ(listed.size(), styleValueKinds().size());
  for (const StyleValueKind& kind : styleValueKinds()) {
    SCOPED_TRACE(std::string(kind.name));
    EXPECT_TRUE(listed.count(kind.name));
    const Text element(kind.name);
    const std::vector<StyleEntry> rows = parseStyleValues("<" + element + " name=\"n\">v</" + element + ">");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, element);
    EXPECT_EQ(findStyleValueKind(kind.name), &kind);
    // A kind without a form takes any value; one with a form names what is wrong.
    EXPECT_EQ(checkStyleValue(element, "not a value").has_value(), kind.checkLiteral != nullptr);
    EXPECT_EQ(checkStyleValue(element, "@null").has_value(), kind.checkLiteral != nullptr && !kind.takesNull);
  }
  EXPECT_EQ(findStyleValueKind("style"), nullptr);
  EXPECT_EQ(findStyleValueKind("Color"), nullptr) << "the table is of lower-case names";
}

}  // namespace
}  // namespace quillora
