#pragma once
// Colour values as theme files write them: #RGB, #ARGB, #RRGGBB or #AARRGGBB.
#include <cstdint>
#include <optional>

#include "project/text.h"

namespace quillora {

// The colour as 0xAARRGGBB (opaque when the form carries no alpha), or nothing
// when the text is not exactly one of the four forms.
std::optional<std::uint32_t> parseColourValue(const Text& value);

}  // namespace quillora
