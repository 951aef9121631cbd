#pragma once
#include "project/text.h"

namespace quillora {

enum class PictureFormat { None, Jpeg, Png, Gif, Bmp, Icon, Cursor, Pcx };

// Recognises a picture by its leading bytes alone.
PictureFormat sniffPictureFormat(const ByteBlock& bytes);

// The name a general image decoder knows the format by ("jpeg", "png", ...);
// null for none and for PCX, which has a decoder of its own.
const char* decoderFormatName(PictureFormat format);

// WebP, a drawable's format and never a wallpaper's, by its RIFF header.
bool isWebpPicture(const ByteBlock& bytes);

}  // namespace quillora
