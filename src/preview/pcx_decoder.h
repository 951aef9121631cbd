#pragma once
// A decoder for run-length encoded PCX pictures (versions 0 to 5): 1-, 2- and
// 4-bit palettes in one to four planes, 8-bit palettes, and 24-bit colour in
// three planes (a fourth plane is read and ignored). Hostile bytes give no
// picture: sizes are bounded before anything is allocated.
#include <cstdint>
#include <optional>
#include <vector>

#include "project/text.h"

namespace quillora {

struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // row by row, 0xAARRGGBB, always opaque
};

// The largest picture decoded, in pixels (a quarter of a gibibyte as ARGB).
inline constexpr std::uint64_t kMaxPcxPixels = std::uint64_t{1} << 26;

std::optional<DecodedPicture> decodePcx(const ByteBlock& bytes);

}  // namespace quillora
