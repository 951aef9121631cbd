#pragma once
// The text a colour chosen in the picker is written as, shaped after the value
// it replaces.
#include <cstdint>

#include "project/text.h"

namespace quillora {

// The chosen colour 0xAARRGGBB as #AARRGGBB, or as #RRGGBB when the old value is
// a colour written without alpha (#RGB, #RRGGBB) and the choice is opaque. Hex
// letters follow the old value's case (lower only when all of its are lower),
// upper case otherwise. An old colour equal to the choice comes back unchanged,
// so confirming the picker without a change leaves the text as it was.
Text pickedColourText(const Text& oldValue, std::uint32_t argb);

}  // namespace quillora
