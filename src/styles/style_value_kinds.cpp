/*
 * Holds the table of value kinds and answers from it with the whole table, one row by name, or the
 * names in dialog order.
 */
#include "styles/style_value_kinds.h"

#include "project/encoding.h"
#include "styles/style_value_check.h"

namespace quillora {
namespace {

const StyleValueKind kKinds[] = {
    {"color", 0, ValuePicture::Swatch, {"color"}, "颜色只能引用 @color/ 或 ?attr/"_text, false, checkColourLiteral},
    {"integer", 1, ValuePicture::None, {"integer"}, "整数只能引用 @integer/ 或 ?attr/"_text, false, checkIntegerLiteral},
    {"string", 2, ValuePicture::None, {}, {}, false, nullptr},
    {"bool", 3, ValuePicture::None, {"bool"}, "布尔值只能引用 @bool/ 或 ?attr/"_text, false, checkBoolLiteral},
    {"item", 4, ValuePicture::None, {}, {}, false, nullptr},
    {"drawable", 6, ValuePicture::Thumbnail, {"drawable", "mipmap", "color"},
     "drawable 只能引用 @drawable/、@mipmap/、@color/ 或 ?attr/"_text, true, checkDrawableLiteral},
    {"dimen", 5, ValuePicture::None, {"dimen"}, "尺寸只能引用 @dimen/ 或 ?attr/"_text, false, checkDimenLiteral},
};

}  // namespace

std::span<const StyleValueKind> styleValueKinds() { return kKinds; }

const StyleValueKind* findStyleValueKind(std::string_view lowerName) {
  for (const StyleValueKind& kind : kKinds)
    if (kind.name == lowerName) return &kind;
  return nullptr;
}

std::array<std::string_view, 7> dialogKindNames() {
  static_assert(std::size(kKinds) == 7);
  std::array<std::string_view, 7> names{};
  // The places must be 0 to 6, each used once: a repeated one leaves an empty name, a larger one
  // writes outside the array.
  for (const StyleValueKind& kind : kKinds) names[static_cast<std::size_t>(kind.dialogPlace)] = kind.name;
  return names;
}

}  // namespace quillora
