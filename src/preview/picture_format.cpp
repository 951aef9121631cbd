#include "preview/picture_format.h"

#include <algorithm>
#include <initializer_list>

namespace quillora {

namespace {

bool startsWith(const ByteBlock& bytes, std::initializer_list<std::uint8_t> prefix) {
  if (bytes.size() < prefix.size()) return false;
  std::size_t i = 0;
  for (std::uint8_t b : prefix)
    if (bytes[i++] != b) return false;
  return true;
}

bool isPcx(const ByteBlock& bytes) {
  if (bytes.size() < 4 || bytes[0] != 0x0A || bytes[2] != 0x01) return false;
  // Eight bits per plane for every version; one bit only for version 3.
  if (bytes[1] <= 0x05 && bytes[3] == 0x08) return true;
  return bytes[1] == 0x03 && bytes[3] == 0x01;
}

}  // namespace

PictureFormat sniffPictureFormat(const ByteBlock& bytes) {
  if (startsWith(bytes, {0xFF, 0xD8})) return PictureFormat::Jpeg;
  if (startsWith(bytes, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return PictureFormat::Png;
  if (startsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'}))
    return PictureFormat::Gif;
  if (startsWith(bytes, {'B', 'M'})) return PictureFormat::Bmp;
  if (startsWith(bytes, {0x00, 0x00, 0x01, 0x00})) return PictureFormat::Icon;
  if (startsWith(bytes, {0x00, 0x00, 0x02, 0x00})) return PictureFormat::Cursor;
  if (isPcx(bytes)) return PictureFormat::Pcx;
  return PictureFormat::None;
}

bool isWebpPicture(const ByteBlock& bytes) {
  return bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
         std::equal(bytes.begin() + 8, bytes.begin() + 12, "WEBP");
}

const char* decoderFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Png: return "png";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Icon: return "ico";
    case PictureFormat::Cursor: return "cur";
    case PictureFormat::None:
    case PictureFormat::Pcx: break;
  }
  return nullptr;
}

}  // namespace quillora
