#pragma once
// The one place that knows picture formats: each one's signature, the name the
// image decoder knows it by, and where its header keeps the pixel size. A new
// format is one row of the table in picture_format.cpp.
#include <cstddef>
#include <string_view>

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

// The formats a component's picture files are kept in.
enum class PictureFileFormat { Unknown, Png, Jpeg, Gif, Webp, Bmp };

// The format a file's extension (".png", ".JPG", ".jpeg", ...) names, in any
// letter case; Unknown for any other.
PictureFileFormat pictureFileFormatOfExtension(std::string_view extension);

// What a picture file's first bytes say about it: its format and pixel size,
// read from the header without decoding, and whether a PNG carries a compiled
// nine-patch chunk instead of a drawn border.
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

// The name the image decoder and encoder know a file format by; null for unknown.
const char* decoderFormatName(PictureFileFormat format);

}  // namespace quillora
