/*
 * Recognises a picture by its leading bytes and reads its pixel size from the header, without
 * decoding. The table kFormats ties each signature test to its enum values, names, extensions and
 * size reader, and lookups enter it by bytes, enum value or extension. readPictureHeader hands the
 * bytes to the matching row's reader, which fills the header through setSize. The bytes may be cut
 * short, so the readers check the length before taking a field and otherwise leave the size at 0
 * by 0.
 */
#include "preview/picture_format.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace quillora {
namespace {

// None of these five readers checks bounds: the caller must make sure the field lies within the
// block. The bytes 0x01 0x02 give 0x0102 here and 0x0201 in le16.
std::uint32_t be16(const ByteBlock& b, std::size_t at) { return std::uint32_t(b[at]) << 8 | b[at + 1]; }
std::uint32_t be32(const ByteBlock& b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
std::uint32_t le16(const ByteBlock& b, std::size_t at) { return std::uint32_t(b[at + 1]) << 8 | b[at]; }
std::uint32_t le24(const ByteBlock& b, std::size_t at) { return le16(b, at) | std::uint32_t(b[at + 2]) << 16; }
std::uint32_t le32(const ByteBlock& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

bool startsWith(const ByteBlock& b, std::initializer_list<std::uint8_t> prefix, std::size_t at = 0) {
  return b.size() >= at + prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin() + at);
}

// Takes 64-bit values so that a header field too big for int is seen and refused here; a refused
// size leaves both sides as they were.
void setSize(PictureHeader& header, std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return;
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
}

bool isJpeg(const ByteBlock& b) { return startsWith(b, {0xFF, 0xD8}); }
bool isPng(const ByteBlock& b) { return startsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}); }
bool isGif(const ByteBlock& b) { return startsWith(b, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(b, {'G', 'I', 'F', '8', '9', 'a'}); }
bool isBmp(const ByteBlock& b) { return startsWith(b, {'B', 'M'}); }
bool isIcon(const ByteBlock& b) { return startsWith(b, {0x00, 0x00, 0x01, 0x00}); }
bool isCursor(const ByteBlock& b) { return startsWith(b, {0x00, 0x00, 0x02, 0x00}); }
bool isWebp(const ByteBlock& b) { return startsWith(b, {'R', 'I', 'F', 'F'}) && startsWith(b, {'W', 'E', 'B', 'P'}, 8); }

bool isPcx(const ByteBlock& b) {
  if (b.size() < 4 || b[0] != 0x0A || b[2] != 0x01) return false;
  // Eight bits per plane for every version; one bit only for version 3.
  if (b[1] <= 0x05 && b[3] == 0x08) return true;
  return b[1] == 0x03 && b[3] == 0x01;
}

void readPng(const ByteBlock& b, PictureHeader& header) {
  if (b.size() >= 24 && startsWith(b, {'I', 'H', 'D', 'R'}, 12)) setSize(header, be32(b, 16), be32(b, 20));
  // Chunks up to the pixel data, as far as the bytes reach.
  for (std::size_t at = 8; at + 8 <= b.size();) {
    const std::uint64_t length = be32(b, at);
    if (startsWith(b, {'n', 'p', 'T', 'c'}, at + 4)) header.compiledNinePatch = true;
    if (startsWith(b, {'I', 'D', 'A', 'T'}, at + 4)) break;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, and the length
    // counts the data only. An IHDR of 13 bytes at 8 thus leads to 8 + 12 + 13 = 33.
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
    // These markers stand alone with no length field; reading one would take the next marker's
    // bytes for a length.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const std::size_t length = be16(b, at + 2);
    // C4, C8 and CC lie in the frame range but are not frame headers.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 <= b.size()) setSize(header, be16(b, at + 7), be16(b, at + 5));
      return;
    }
    if (marker == 0xDA || length < 2) return;  // the scan begins before any frame header
    // The length counts its own two bytes but not the marker, so a segment at 2 with length 16 is
    // followed by one at 20.
    at += 2 + length;
  }
}

void readGif(const ByteBlock& b, PictureHeader& header) {
  if (b.size() >= 10) setSize(header, le16(b, 6), le16(b, 8));
}

void readBmp(const ByteBlock& b, PictureHeader& header) {
  if (b.size() < 26) return;
  // A negative height marks rows stored from the top down. Negating in 64 bits keeps the lowest
  // 32-bit value from overflowing; it becomes 2147483648, which setSize refuses.
  const auto height = static_cast<std::int32_t>(le32(b, 22));
  setSize(header, le32(b, 18), height < 0 ? -std::int64_t{height} : height);
}

void readWebp(const ByteBlock& b, PictureHeader& header) {
  // The lossy form keeps each side in the low 14 bits of a 16-bit field; the mask drops the two
  // scaling bits above them.
  if (startsWith(b, {'V', 'P', '8', ' '}, 12) && b.size() >= 30 && startsWith(b, {0x9D, 0x01, 0x2A}, 23))
    setSize(header, le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF);
  else if (startsWith(b, {'V', 'P', '8', 'L'}, 12) && b.size() >= 25 && b[20] == 0x2F) {
    // Both sides are packed in 14 bits each and stored less one, so a field of 99 means 100
    // pixels.
    const std::uint32_t bits = le32(b, 21);
    setSize(header, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  } else if (startsWith(b, {'V', 'P', '8', 'X'}, 12) && b.size() >= 30)
    setSize(header, le24(b, 24) + 1, le24(b, 27) + 1);
}

struct KnownFormat {
  PictureFormat picture;     // None: never a wallpaper's format
  PictureFileFormat file;    // Unknown: never a component picture's format
  const char* decoderName;   // null: decoded by a decoder of our own
  const char* shownName;
  std::initializer_list<std::string_view> extensions;  // of a component's file, lower case
  bool (*matches)(const ByteBlock&);
  void (*readSize)(const ByteBlock&, PictureHeader&);  // null: the header is not read
};

// No two signatures overlap, so the order does not matter.
const KnownFormat kFormats[] = {
    {PictureFormat::Jpeg, PictureFileFormat::Jpeg, "jpeg", "JPEG", {".jpg", ".jpeg"}, isJpeg, readJpeg},
    {PictureFormat::Png, PictureFileFormat::Png, "png", "PNG", {".png"}, isPng, readPng},
    {PictureFormat::Gif, PictureFileFormat::Gif, "gif", "GIF", {".gif"}, isGif, readGif},
    {PictureFormat::Bmp, PictureFileFormat::Bmp, "bmp", "BMP", {".bmp"}, isBmp, readBmp},
    {PictureFormat::Icon, PictureFileFormat::Unknown, "ico", "", {}, isIcon, nullptr},
    {PictureFormat::Cursor, PictureFileFormat::Unknown, "cur", "", {}, isCursor, nullptr},
    {PictureFormat::Pcx, PictureFileFormat::Unknown, nullptr, "", {}, isPcx, nullptr},
    {PictureFormat::None, PictureFileFormat::Webp, "webp", "WebP", {".webp"}, isWebp, readWebp},
};

const KnownFormat* formatOf(const ByteBlock& bytes) {
  for (const KnownFormat& known : kFormats)
    if (known.matches(bytes)) return &known;
  return nullptr;
}

// None and Unknown are refused first because rows hold them as fillers: without the test, None
// would find the WebP row and Unknown the icon row.
template <typename Format>
const KnownFormat* rowOf(Format format) {
  for (const KnownFormat& known : kFormats) {
    if constexpr (std::is_same_v<Format, PictureFormat>) {
      if (format != PictureFormat::None && known.picture == format) return &known;
    } else {
      if (format != PictureFileFormat::Unknown && known.file == format) return &known;
    }
  }
  return nullptr;
}

}  // namespace

PictureFormat sniffPictureFormat(const ByteBlock& bytes) {
  const KnownFormat* known = formatOf(bytes);
  return known ? known->picture : PictureFormat::None;
}

bool isWebpPicture(const ByteBlock& bytes) { return isWebp(bytes); }

const char* decoderFormatName(PictureFormat format) {
  const KnownFormat* known = rowOf(format);
  return known ? known->decoderName : nullptr;
}

const char* decoderFormatName(PictureFileFormat format) {
  const KnownFormat* known = rowOf(format);
  return known ? known->decoderName : nullptr;
}

PictureHeader readPictureHeader(const ByteBlock& start) {
  PictureHeader header;
  const KnownFormat* known = formatOf(start);
  // Icon, cursor and PCX bytes are recognised but have no file format, so they come back as
  // Unknown with no size.
  if (!known || known->file == PictureFileFormat::Unknown) return header;
  header.format = known->file;
  if (known->readSize) known->readSize(start, header);
  return header;
}

PictureFileFormat pictureFileFormatOfExtension(std::string_view extension) {
  // Lowers ASCII letters by hand, so the result does not depend on the locale. The dot is part of
  // the match: ".JPG" finds JPEG, "jpg" finds nothing.
  std::string lower(extension);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const KnownFormat& known : kFormats)
    for (std::string_view e : known.extensions)
      if (lower == e) return known.file;
  return PictureFileFormat::Unknown;
}

Text pictureFormatName(PictureFileFormat format) {
  const KnownFormat* known = rowOf(format);
  return known ? Text(known->shownName) : Text();
}

}  // namespace quillora
