#pragma once
// What a picture file's first bytes say about it: its format and pixel size,
// read from the header without decoding, and whether a PNG carries a compiled
// nine-patch chunk instead of a drawn border.
#include <cstddef>

#include "project/text.h"

namespace quillora {

enum class PictureFileFormat { Unknown, Png, Jpeg, Gif, Webp, Bmp };

struct PictureHeader {
  PictureFileFormat format = PictureFileFormat::Unknown;
  int width = 0, height = 0;  // 0 by 0 when the header does not say
  bool compiledNinePatch = false;
};

// How much of a file the header reading looks at: JPEG may place its frame
// header after large metadata.
inline constexpr std::size_t kPictureHeaderBytes = 64 * 1024;

PictureHeader readPictureHeader(const ByteBlock& start);

// "PNG", "JPEG", "GIF", "WebP", "BMP"; empty for an unknown format.
Text pictureFormatName(PictureFileFormat format);

}  // namespace quillora
