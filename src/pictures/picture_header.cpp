/*
 * Tells a picture's format from its signature and its pixel size from the header fields of that
 * format, without decoding. readPictureHeader() picks the reader, and sizes are stored through
 * setSize(), so a known format can still come with a size of 0 by 0. The bytes may be just the
 * start of a file, so lengths are checked before each read.
 */
#include "pictures/picture_header.h"

#include <algorithm>
#include <cstdint>

#include "preview/picture_format.h"

namespace quillora {
namespace {

// These helpers do not check bounds; the caller must. Bytes 01 02 read as 258 here and as 513 in
// le16().
std::uint32_t be16(const ByteBlock& b, std::size_t at) { return std::uint32_t(b[at]) << 8 | b[at + 1]; }
std::uint32_t be32(const ByteBlock& b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
std::uint32_t le16(const ByteBlock& b, std::size_t at) { return std::uint32_t(b[at + 1]) << 8 | b[at]; }
std::uint32_t le24(const ByteBlock& b, std::size_t at) { return le16(b, at) | std::uint32_t(b[at + 2]) << 16; }
std::uint32_t le32(const ByteBlock& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

bool startsWith(const ByteBlock& b, std::initializer_list<std::uint8_t> prefix, std::size_t at = 0) {
  return b.size() >= at + prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin() + at);
}

// Takes 64 bits so that oversized values arrive whole and are refused instead of wrapping in an
// int.
void setSize(PictureHeader& header, std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return;
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
}

void readPng(const ByteBlock& b, PictureHeader& header) {
  if (b.size() >= 24 && startsWith(b, {'I', 'H', 'D', 'R'}, 12)) setSize(header, be32(b, 16), be32(b, 20));
  // Chunks up to the pixel data, as far as the bytes reach.
  for (std::size_t at = 8; at + 8 <= b.size();) {
    const std::uint64_t length = be32(b, at);
    if (startsWith(b, {'n', 'p', 'T', 'c'}, at + 4)) header.compiledNinePatch = true;
    if (startsWith(b, {'I', 'D', 'A', 'T'}, at + 4)) break;
    // Length, type and checksum take 4 bytes each: the 13 data bytes of IHDR at 8 put the next
    // chunk at 33.
    at += 12 + length;
  }
}

void readJpeg(const ByteBlock& b, PictureHeader& header) {
  for (std::size_t at = 2; at + 4 <= b.size();) {
    if (b[at] != 0xFF) return;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill bytes
      ++at;
      continue;
    }
    // These markers stand alone, with no length after them.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const std::size_t length = be16(b, at + 2);
    // C4, C8 and CC lie in the range of the frame markers but are none.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // JPEG stores the height before the width.
      if (at + 9 <= b.size()) setSize(header, be16(b, at + 7), be16(b, at + 5));
      return;
    }
    if (marker == 0xDA || length < 2) return;  // the scan begins before any frame header
    // The length counts its own two bytes but not the marker, hence the 2; a length below 2 was
    // refused above.
    at += 2 + length;
  }
}

void readWebp(const ByteBlock& b, PictureHeader& header) {
  // The low 14 bits are the size; the two above them hold a scaling hint.
  if (startsWith(b, {'V', 'P', '8', ' '}, 12) && b.size() >= 30 && startsWith(b, {0x9D, 0x01, 0x2A}, 23))
    setSize(header, le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF);
  else if (startsWith(b, {'V', 'P', '8', 'L'}, 12) && b.size() >= 25 && b[20] == 0x2F) {
    const std::uint32_t bits = le32(b, 21);
    // Both sides are stored less one, in 14 bits each: a stored 99 means 100.
    setSize(header, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  } else if (startsWith(b, {'V', 'P', '8', 'X'}, 12) && b.size() >= 30)
    setSize(header, le24(b, 24) + 1, le24(b, 27) + 1);
}

}  // namespace

PictureHeader readPictureHeader(const ByteBlock& b) {
  PictureHeader header;
  if (startsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
    header.format = PictureFileFormat::Png;
    readPng(b, header);
  } else if (startsWith(b, {0xFF, 0xD8})) {
    header.format = PictureFileFormat::Jpeg;
    readJpeg(b, header);
  } else if (startsWith(b, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(b, {'G', 'I', 'F', '8', '9', 'a'})) {
    header.format = PictureFileFormat::Gif;
    if (b.size() >= 10) setSize(header, le16(b, 6), le16(b, 8));
  } else if (isWebpPicture(b)) {
    header.format = PictureFileFormat::Webp;
    readWebp(b, header);
  } else if (startsWith(b, {'B', 'M'})) {
    header.format = PictureFileFormat::Bmp;
    if (b.size() >= 26) {
      const auto height = static_cast<std::int32_t>(le32(b, 22));
      // A negative height marks rows stored top down. It is widened before negating, since the
      // smallest 32-bit value has no positive counterpart.
      setSize(header, le32(b, 18), height < 0 ? -std::int64_t{height} : height);
    }
  }
  return header;
}

Text pictureFormatName(PictureFileFormat format) {
  switch (format) {
    case PictureFileFormat::Png: return "PNG";
    case PictureFileFormat::Jpeg: return "JPEG";
    case PictureFileFormat::Gif: return "GIF";
    case PictureFileFormat::Webp: return "WebP";
    case PictureFileFormat::Bmp: return "BMP";
    case PictureFileFormat::Unknown: break;
  }
  return Text();
}

}  // namespace quillora
