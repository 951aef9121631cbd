#pragma once
// The 1-pixel border of a nine-patch picture: black marks on the top and left
// edges say where it stretches, on the bottom and right edges where its content
// goes. Read from plain pixel rows, so the same rule serves showing a picture
// and checking one before it replaces another.
#include <cstdint>
#include <vector>

#include "project/text.h"

namespace quillora {

enum class NinePatchState { Valid, Invalid, Missing };

// A run of marked pixels, [begin, end), counted inside the border (the first
// pixel within the border is 0).
struct NinePatchRun {
  int begin = 0, end = 0;
  bool operator==(const NinePatchRun&) const = default;
};

struct NinePatch {
  NinePatchState state = NinePatchState::Missing;
  std::vector<NinePatchRun> stretchX, stretchY;  // top edge, left edge
  std::vector<NinePatchRun> paddingX, paddingY;  // bottom edge, right edge: at most one each
  Text problem;  // why it is invalid, for the user
};

// argb: `height` rows of `stride` pixels each, 0xAARRGGBB, not premultiplied.
// A mark is opaque black; the layout-bounds red is allowed on the bottom and
// right edges and counts as no mark; everything else on the border must be
// fully transparent. No mark at all is a missing border.
NinePatch analyseNinePatch(int width, int height, const std::uint32_t* argb, std::size_t stride);

// Whether a file name ends in ".9.png", in any letter case.
bool isNinePatchName(const Text& name);

}  // namespace quillora
